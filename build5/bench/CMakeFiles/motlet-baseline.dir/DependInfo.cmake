
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/bench/baseline.cpp" "bench/CMakeFiles/motlet-baseline.dir/baseline.cpp.o" "gcc" "bench/CMakeFiles/motlet-baseline.dir/baseline.cpp.o.d"
  "/work/w1/build5/bench/motlet-baseline_autogen/mocs_compilation.cpp" "bench/CMakeFiles/motlet-baseline.dir/motlet-baseline_autogen/mocs_compilation.cpp.o" "gcc" "bench/CMakeFiles/motlet-baseline.dir/motlet-baseline_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
