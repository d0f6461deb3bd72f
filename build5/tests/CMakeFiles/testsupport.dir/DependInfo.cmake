
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/tests/accessibilitybus.cpp" "tests/CMakeFiles/testsupport.dir/accessibilitybus.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/accessibilitybus.cpp.o.d"
  "/work/w1/tests/fetch.cpp" "tests/CMakeFiles/testsupport.dir/fetch.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/fetch.cpp.o.d"
  "/work/w1/tests/procinfo.cpp" "tests/CMakeFiles/testsupport.dir/procinfo.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/procinfo.cpp.o.d"
  "/work/w1/build5/tests/testsupport_autogen/mocs_compilation.cpp" "tests/CMakeFiles/testsupport.dir/testsupport_autogen/mocs_compilation.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/testsupport_autogen/mocs_compilation.cpp.o.d"
  "/work/w1/tests/testwarnings.cpp" "tests/CMakeFiles/testsupport.dir/testwarnings.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/testwarnings.cpp.o.d"
  "/work/w1/tests/xsession.cpp" "tests/CMakeFiles/testsupport.dir/xsession.cpp.o" "gcc" "tests/CMakeFiles/testsupport.dir/xsession.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
