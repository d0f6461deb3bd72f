
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/common/client/escape.cpp" "common/CMakeFiles/motletclient.dir/client/escape.cpp.o" "gcc" "common/CMakeFiles/motletclient.dir/client/escape.cpp.o.d"
  "/work/w1/common/client/localservers.cpp" "common/CMakeFiles/motletclient.dir/client/localservers.cpp.o" "gcc" "common/CMakeFiles/motletclient.dir/client/localservers.cpp.o.d"
  "/work/w1/common/client/sayingfetch.cpp" "common/CMakeFiles/motletclient.dir/client/sayingfetch.cpp.o" "gcc" "common/CMakeFiles/motletclient.dir/client/sayingfetch.cpp.o.d"
  "/work/w1/build5/common/motletclient_autogen/mocs_compilation.cpp" "common/CMakeFiles/motletclient.dir/motletclient_autogen/mocs_compilation.cpp.o" "gcc" "common/CMakeFiles/motletclient.dir/motletclient_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
