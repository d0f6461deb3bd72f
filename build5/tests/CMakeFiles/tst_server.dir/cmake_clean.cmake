file(REMOVE_RECURSE
  "CMakeFiles/tst_server_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_server_autogen.dir/ParseCache.txt"
  "tst_server_autogen"
  "CMakeFiles/tst_server.dir/tst_server.cpp.o"
  "CMakeFiles/tst_server.dir/tst_server.cpp.o.d"
  "CMakeFiles/tst_server.dir/tst_server_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_server.dir/tst_server_autogen/mocs_compilation.cpp.o.d"
  "tst_server"
  "tst_server.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_server.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
