file(REMOVE_RECURSE
  "CMakeFiles/motlet-startup_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-startup_autogen.dir/ParseCache.txt"
  "motlet-startup_autogen"
  "CMakeFiles/motlet-startup.dir/motlet-startup_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-startup.dir/motlet-startup_autogen/mocs_compilation.cpp.o.d"
  "CMakeFiles/motlet-startup.dir/startup.cpp.o"
  "CMakeFiles/motlet-startup.dir/startup.cpp.o.d"
  "motlet-startup"
  "motlet-startup.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-startup.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
