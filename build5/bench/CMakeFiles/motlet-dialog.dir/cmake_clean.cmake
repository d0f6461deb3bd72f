file(REMOVE_RECURSE
  "CMakeFiles/motlet-dialog_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-dialog_autogen.dir/ParseCache.txt"
  "motlet-dialog_autogen"
  "CMakeFiles/motlet-dialog.dir/dialog.cpp.o"
  "CMakeFiles/motlet-dialog.dir/dialog.cpp.o.d"
  "CMakeFiles/motlet-dialog.dir/motlet-dialog_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-dialog.dir/motlet-dialog_autogen/mocs_compilation.cpp.o.d"
  "motlet-dialog"
  "motlet-dialog.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-dialog.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
