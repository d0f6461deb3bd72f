file(REMOVE_RECURSE
  "CMakeFiles/tst_clientwindow_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_clientwindow_autogen.dir/ParseCache.txt"
  "tst_clientwindow_autogen"
  "CMakeFiles/tst_clientwindow.dir/tst_clientwindow.cpp.o"
  "CMakeFiles/tst_clientwindow.dir/tst_clientwindow.cpp.o.d"
  "CMakeFiles/tst_clientwindow.dir/tst_clientwindow_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_clientwindow.dir/tst_clientwindow_autogen/mocs_compilation.cpp.o.d"
  "tst_clientwindow"
  "tst_clientwindow.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_clientwindow.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
