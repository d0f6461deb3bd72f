file(REMOVE_RECURSE
  "CMakeFiles/tst_motletclient_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_motletclient_autogen.dir/ParseCache.txt"
  "tst_motletclient_autogen"
  "CMakeFiles/tst_motletclient.dir/tst_motletclient.cpp.o"
  "CMakeFiles/tst_motletclient.dir/tst_motletclient.cpp.o.d"
  "CMakeFiles/tst_motletclient.dir/tst_motletclient_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_motletclient.dir/tst_motletclient_autogen/mocs_compilation.cpp.o.d"
  "tst_motletclient"
  "tst_motletclient.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_motletclient.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
