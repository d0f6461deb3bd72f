file(REMOVE_RECURSE
  "CMakeFiles/tst_deliverylog_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_deliverylog_autogen.dir/ParseCache.txt"
  "tst_deliverylog_autogen"
  "CMakeFiles/tst_deliverylog.dir/tst_deliverylog.cpp.o"
  "CMakeFiles/tst_deliverylog.dir/tst_deliverylog.cpp.o.d"
  "CMakeFiles/tst_deliverylog.dir/tst_deliverylog_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_deliverylog.dir/tst_deliverylog_autogen/mocs_compilation.cpp.o.d"
  "tst_deliverylog"
  "tst_deliverylog.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_deliverylog.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
