
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/server/main.cpp" "server/CMakeFiles/motlet-server.dir/main.cpp.o" "gcc" "server/CMakeFiles/motlet-server.dir/main.cpp.o.d"
  "/work/w1/build5/server/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp" "server/CMakeFiles/motlet-server.dir/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp.o" "gcc" "server/CMakeFiles/motlet-server.dir/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp.o.d"
  "/work/w1/build5/server/motlet-server_autogen/mocs_compilation.cpp" "server/CMakeFiles/motlet-server.dir/motlet-server_autogen/mocs_compilation.cpp.o" "gcc" "server/CMakeFiles/motlet-server.dir/motlet-server_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/w1/build5/server/CMakeFiles/motletserver.dir/DependInfo.cmake"
  "/work/w1/build5/common/CMakeFiles/motletdesktop.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
