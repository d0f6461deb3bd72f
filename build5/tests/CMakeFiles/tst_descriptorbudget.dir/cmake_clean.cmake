file(REMOVE_RECURSE
  "CMakeFiles/tst_descriptorbudget_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_descriptorbudget_autogen.dir/ParseCache.txt"
  "tst_descriptorbudget_autogen"
  "CMakeFiles/tst_descriptorbudget.dir/tst_descriptorbudget.cpp.o"
  "CMakeFiles/tst_descriptorbudget.dir/tst_descriptorbudget.cpp.o.d"
  "CMakeFiles/tst_descriptorbudget.dir/tst_descriptorbudget_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_descriptorbudget.dir/tst_descriptorbudget_autogen/mocs_compilation.cpp.o.d"
  "tst_descriptorbudget"
  "tst_descriptorbudget.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_descriptorbudget.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
