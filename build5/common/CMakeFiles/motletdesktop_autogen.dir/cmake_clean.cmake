file(REMOVE_RECURSE
  "CMakeFiles/motletdesktop_autogen"
  "motletdesktop_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motletdesktop_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
