file(REMOVE_RECURSE
  "CMakeFiles/testsupport_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/testsupport_autogen.dir/ParseCache.txt"
  "testsupport_autogen"
  "CMakeFiles/testsupport.dir/accessibilitybus.cpp.o"
  "CMakeFiles/testsupport.dir/accessibilitybus.cpp.o.d"
  "CMakeFiles/testsupport.dir/fetch.cpp.o"
  "CMakeFiles/testsupport.dir/fetch.cpp.o.d"
  "CMakeFiles/testsupport.dir/procinfo.cpp.o"
  "CMakeFiles/testsupport.dir/procinfo.cpp.o.d"
  "CMakeFiles/testsupport.dir/testsupport_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/testsupport.dir/testsupport_autogen/mocs_compilation.cpp.o.d"
  "CMakeFiles/testsupport.dir/testwarnings.cpp.o"
  "CMakeFiles/testsupport.dir/testwarnings.cpp.o.d"
  "CMakeFiles/testsupport.dir/xsession.cpp.o"
  "CMakeFiles/testsupport.dir/xsession.cpp.o.d"
  "libtestsupport.a"
  "libtestsupport.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/testsupport.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
