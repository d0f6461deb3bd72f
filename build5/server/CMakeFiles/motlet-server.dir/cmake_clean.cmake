file(REMOVE_RECURSE
  "CMakeFiles/motlet-server_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-server_autogen.dir/ParseCache.txt"
  "motlet-server_autogen"
  "CMakeFiles/motlet-server.dir/main.cpp.o"
  "CMakeFiles/motlet-server.dir/main.cpp.o.d"
  "CMakeFiles/motlet-server.dir/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp.o"
  "CMakeFiles/motlet-server.dir/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp.o.d"
  "CMakeFiles/motlet-server.dir/motlet-server_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-server.dir/motlet-server_autogen/mocs_compilation.cpp.o.d"
  "motlet-server"
  "motlet-server.pdb"
  "motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-server.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
