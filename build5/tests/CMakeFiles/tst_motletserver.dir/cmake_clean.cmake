file(REMOVE_RECURSE
  "CMakeFiles/tst_motletserver_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_motletserver_autogen.dir/ParseCache.txt"
  "tst_motletserver_autogen"
  "CMakeFiles/tst_motletserver.dir/tst_motletserver.cpp.o"
  "CMakeFiles/tst_motletserver.dir/tst_motletserver.cpp.o.d"
  "CMakeFiles/tst_motletserver.dir/tst_motletserver_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_motletserver.dir/tst_motletserver_autogen/mocs_compilation.cpp.o.d"
  "tst_motletserver"
  "tst_motletserver.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_motletserver.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
