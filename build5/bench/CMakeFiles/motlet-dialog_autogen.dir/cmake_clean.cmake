file(REMOVE_RECURSE
  "CMakeFiles/motlet-dialog_autogen"
  "motlet-dialog_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-dialog_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
