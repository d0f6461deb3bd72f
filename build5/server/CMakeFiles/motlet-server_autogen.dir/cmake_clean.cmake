file(REMOVE_RECURSE
  "CMakeFiles/motlet-server_autogen"
  "motlet-server_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-server_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
