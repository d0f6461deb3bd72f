file(REMOVE_RECURSE
  "CMakeFiles/tst_testwarnings_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_testwarnings_autogen.dir/ParseCache.txt"
  "tst_testwarnings_autogen"
  "CMakeFiles/tst_testwarnings.dir/tst_testwarnings.cpp.o"
  "CMakeFiles/tst_testwarnings.dir/tst_testwarnings.cpp.o.d"
  "CMakeFiles/tst_testwarnings.dir/tst_testwarnings_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_testwarnings.dir/tst_testwarnings_autogen/mocs_compilation.cpp.o.d"
  "tst_testwarnings"
  "tst_testwarnings.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_testwarnings.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
