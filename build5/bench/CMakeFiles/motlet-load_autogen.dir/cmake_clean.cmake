file(REMOVE_RECURSE
  "CMakeFiles/motlet-load_autogen"
  "motlet-load_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-load_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
