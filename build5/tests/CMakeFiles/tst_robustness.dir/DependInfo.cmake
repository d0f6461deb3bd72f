
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/tests/tst_robustness.cpp" "tests/CMakeFiles/tst_robustness.dir/tst_robustness.cpp.o" "gcc" "tests/CMakeFiles/tst_robustness.dir/tst_robustness.cpp.o.d"
  "/work/w1/build5/tests/tst_robustness_autogen/mocs_compilation.cpp" "tests/CMakeFiles/tst_robustness.dir/tst_robustness_autogen/mocs_compilation.cpp.o" "gcc" "tests/CMakeFiles/tst_robustness.dir/tst_robustness_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/w1/build5/tests/CMakeFiles/testsupport.dir/DependInfo.cmake"
  "/work/w1/build5/server/CMakeFiles/motletserver.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
