file(REMOVE_RECURSE
  "CMakeFiles/tst_client_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_client_autogen.dir/ParseCache.txt"
  "tst_client_autogen"
  "CMakeFiles/tst_client.dir/tst_client.cpp.o"
  "CMakeFiles/tst_client.dir/tst_client.cpp.o.d"
  "CMakeFiles/tst_client.dir/tst_client_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_client.dir/tst_client_autogen/mocs_compilation.cpp.o.d"
  "tst_client"
  "tst_client.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_client.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
