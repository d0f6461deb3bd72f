file(REMOVE_RECURSE
  "CMakeFiles/motlet-dialog-listening_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-dialog-listening_autogen.dir/ParseCache.txt"
  "motlet-dialog-listening_autogen"
  "CMakeFiles/motlet-dialog-listening.dir/dialog.cpp.o"
  "CMakeFiles/motlet-dialog-listening.dir/dialog.cpp.o.d"
  "CMakeFiles/motlet-dialog-listening.dir/motlet-dialog-listening_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-dialog-listening.dir/motlet-dialog-listening_autogen/mocs_compilation.cpp.o.d"
  "motlet-dialog-listening"
  "motlet-dialog-listening.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-dialog-listening.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
