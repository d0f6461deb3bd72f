file(REMOVE_RECURSE
  "CMakeFiles/motletclient_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motletclient_autogen.dir/ParseCache.txt"
  "motletclient_autogen"
  "CMakeFiles/motletclient.dir/client/escape.cpp.o"
  "CMakeFiles/motletclient.dir/client/escape.cpp.o.d"
  "CMakeFiles/motletclient.dir/client/localservers.cpp.o"
  "CMakeFiles/motletclient.dir/client/localservers.cpp.o.d"
  "CMakeFiles/motletclient.dir/client/sayingfetch.cpp.o"
  "CMakeFiles/motletclient.dir/client/sayingfetch.cpp.o.d"
  "CMakeFiles/motletclient.dir/motletclient_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motletclient.dir/motletclient_autogen/mocs_compilation.cpp.o.d"
  "libmotletclient.a"
  "libmotletclient.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motletclient.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
