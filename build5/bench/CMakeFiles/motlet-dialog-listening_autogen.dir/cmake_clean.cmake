file(REMOVE_RECURSE
  "CMakeFiles/motlet-dialog-listening_autogen"
  "motlet-dialog-listening_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-dialog-listening_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
