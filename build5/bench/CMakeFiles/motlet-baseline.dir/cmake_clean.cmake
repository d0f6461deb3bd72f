file(REMOVE_RECURSE
  "CMakeFiles/motlet-baseline_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-baseline_autogen.dir/ParseCache.txt"
  "motlet-baseline_autogen"
  "CMakeFiles/motlet-baseline.dir/baseline.cpp.o"
  "CMakeFiles/motlet-baseline.dir/baseline.cpp.o.d"
  "CMakeFiles/motlet-baseline.dir/motlet-baseline_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-baseline.dir/motlet-baseline_autogen/mocs_compilation.cpp.o.d"
  "motlet-baseline"
  "motlet-baseline.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-baseline.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
