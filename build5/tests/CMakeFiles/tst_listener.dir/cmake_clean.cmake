file(REMOVE_RECURSE
  "CMakeFiles/tst_listener_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tst_listener_autogen.dir/ParseCache.txt"
  "tst_listener_autogen"
  "CMakeFiles/tst_listener.dir/tst_listener.cpp.o"
  "CMakeFiles/tst_listener.dir/tst_listener.cpp.o.d"
  "CMakeFiles/tst_listener.dir/tst_listener_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tst_listener.dir/tst_listener_autogen/mocs_compilation.cpp.o.d"
  "tst_listener"
  "tst_listener.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tst_listener.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
