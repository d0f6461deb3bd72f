file(REMOVE_RECURSE
  "CMakeFiles/motletclientwindow_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motletclientwindow_autogen.dir/ParseCache.txt"
  "motletclientwindow_autogen"
  "CMakeFiles/motletclientwindow.dir/client.cpp.o"
  "CMakeFiles/motletclientwindow.dir/client.cpp.o.d"
  "CMakeFiles/motletclientwindow.dir/motletclientwindow_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motletclientwindow.dir/motletclientwindow_autogen/mocs_compilation.cpp.o.d"
  "libmotletclientwindow.a"
  "libmotletclientwindow.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motletclientwindow.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
