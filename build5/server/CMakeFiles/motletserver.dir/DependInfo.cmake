
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/w1/server/delivery.cpp" "server/CMakeFiles/motletserver.dir/delivery.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/delivery.cpp.o.d"
  "/work/w1/server/deliverylog.cpp" "server/CMakeFiles/motletserver.dir/deliverylog.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/deliverylog.cpp.o.d"
  "/work/w1/server/descriptorbudget.cpp" "server/CMakeFiles/motletserver.dir/descriptorbudget.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/descriptorbudget.cpp.o.d"
  "/work/w1/server/listener.cpp" "server/CMakeFiles/motletserver.dir/listener.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/listener.cpp.o.d"
  "/work/w1/build5/server/motletserver_autogen/mocs_compilation.cpp" "server/CMakeFiles/motletserver.dir/motletserver_autogen/mocs_compilation.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/motletserver_autogen/mocs_compilation.cpp.o.d"
  "/work/w1/server/paintpools.cpp" "server/CMakeFiles/motletserver.dir/paintpools.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/paintpools.cpp.o.d"
  "/work/w1/server/server.cpp" "server/CMakeFiles/motletserver.dir/server.cpp.o" "gcc" "server/CMakeFiles/motletserver.dir/server.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
