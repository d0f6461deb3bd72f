file(REMOVE_RECURSE
  "CMakeFiles/tst_robustness_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_robustness_autogen.dir/ParseCache.txt"
  "tst_robustness_autogen"
  "CMakeFiles/tst_robustness.dir/tst_robustness.cpp.o"
  "CMakeFiles/tst_robustness.dir/tst_robustness.cpp.o.d"
  "CMakeFiles/tst_robustness.dir/tst_robustness_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_robustness.dir/tst_robustness_autogen/mocs_compilation.cpp.o.d"
  "tst_robustness"
  "tst_robustness.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_robustness.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
