file(REMOVE_RECURSE
  "CMakeFiles/motletclientwindow_autogen"
  "motletclientwindow_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motletclientwindow_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
