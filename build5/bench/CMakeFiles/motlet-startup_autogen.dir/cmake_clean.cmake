file(REMOVE_RECURSE
  "CMakeFiles/motlet-startup_autogen"
  "motlet-startup_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-startup_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
