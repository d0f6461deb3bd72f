file(REMOVE_RECURSE
  "CMakeFiles/motlet-client-gui_autogen"
  "motlet-client-gui_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-client-gui_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
