
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/clients/window/main.cpp" "clients/window/CMakeFiles/motlet-client-gui.dir/main.cpp.o" "gcc" "clients/window/CMakeFiles/motlet-client-gui.dir/main.cpp.o.d"
  "/work/w1/build5/clients/window/motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp" "clients/window/CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp.o" "gcc" "clients/window/CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp.o.d"
  "/work/w1/build5/clients/window/motlet-client-gui_autogen/mocs_compilation.cpp" "clients/window/CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/mocs_compilation.cpp.o" "gcc" "clients/window/CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/w1/build5/clients/window/CMakeFiles/motletclientwindow.dir/DependInfo.cmake"
  "/work/w1/build5/common/CMakeFiles/motletdesktop.dir/DependInfo.cmake"
  "/work/w1/build5/common/CMakeFiles/motletclient.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
