
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/clients/window/client.cpp" "clients/window/CMakeFiles/motletclientwindow.dir/client.cpp.o" "gcc" "clients/window/CMakeFiles/motletclientwindow.dir/client.cpp.o.d"
  "/work/w1/build5/clients/window/motletclientwindow_autogen/mocs_compilation.cpp" "clients/window/CMakeFiles/motletclientwindow.dir/motletclientwindow_autogen/mocs_compilation.cpp.o" "gcc" "clients/window/CMakeFiles/motletclientwindow.dir/motletclientwindow_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/w1/build5/common/CMakeFiles/motletclient.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
