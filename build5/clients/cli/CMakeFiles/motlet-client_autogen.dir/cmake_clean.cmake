file(REMOVE_RECURSE
  "CMakeFiles/motlet-client_autogen"
  "motlet-client_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-client_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
