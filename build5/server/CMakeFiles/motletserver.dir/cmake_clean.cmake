file(REMOVE_RECURSE
  "CMakeFiles/motletserver_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motletserver_autogen.dir/ParseCache.txt"
  "motletserver_autogen"
  "CMakeFiles/motletserver.dir/delivery.cpp.o"
  "CMakeFiles/motletserver.dir/delivery.cpp.o.d"
  "CMakeFiles/motletserver.dir/deliverylog.cpp.o"
  "CMakeFiles/motletserver.dir/deliverylog.cpp.o.d"
  "CMakeFiles/motletserver.dir/descriptorbudget.cpp.o"
  "CMakeFiles/motletserver.dir/descriptorbudget.cpp.o.d"
  "CMakeFiles/motletserver.dir/listener.cpp.o"
  "CMakeFiles/motletserver.dir/listener.cpp.o.d"
  "CMakeFiles/motletserver.dir/motletserver_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motletserver.dir/motletserver_autogen/mocs_compilation.cpp.o.d"
  "CMakeFiles/motletserver.dir/paintpools.cpp.o"
  "CMakeFiles/motletserver.dir/paintpools.cpp.o.d"
  "CMakeFiles/motletserver.dir/server.cpp.o"
  "CMakeFiles/motletserver.dir/server.cpp.o.d"
  "libmotletserver.a"
  "libmotletserver.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motletserver.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
