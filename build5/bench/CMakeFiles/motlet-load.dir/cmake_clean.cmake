file(REMOVE_RECURSE
  "CMakeFiles/motlet-load_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-load_autogen.dir/ParseCache.txt"
  "motlet-load_autogen"
  "CMakeFiles/motlet-load.dir/loadgen.cpp.o"
  "CMakeFiles/motlet-load.dir/loadgen.cpp.o.d"
  "CMakeFiles/motlet-load.dir/motlet-load_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-load.dir/motlet-load_autogen/mocs_compilation.cpp.o.d"
  "motlet-load"
  "motlet-load.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-load.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
