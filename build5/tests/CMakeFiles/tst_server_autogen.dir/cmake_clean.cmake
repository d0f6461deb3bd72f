file(REMOVE_RECURSE
  "CMakeFiles/tst_server_autogen"
  "tst_server_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/tst_server_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
