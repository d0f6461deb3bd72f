file(REMOVE_RECURSE
  "CMakeFiles/motlet-client_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-client_autogen.dir/ParseCache.txt"
  "motlet-client_autogen"
  "CMakeFiles/motlet-client.dir/main.cpp.o"
  "CMakeFiles/motlet-client.dir/main.cpp.o.d"
  "CMakeFiles/motlet-client.dir/motlet-client_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-client.dir/motlet-client_autogen/mocs_compilation.cpp.o.d"
  "motlet-client"
  "motlet-client.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-client.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
