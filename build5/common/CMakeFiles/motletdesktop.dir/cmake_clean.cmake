file(REMOVE_RECURSE
  "CMakeFiles/motletdesktop_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motletdesktop_autogen.dir/ParseCache.txt"
  "motletdesktop_autogen"
  "CMakeFiles/motletdesktop.dir/desktop/desktopstart.cpp.o"
  "CMakeFiles/motletdesktop.dir/desktop/desktopstart.cpp.o.d"
  "CMakeFiles/motletdesktop.dir/motletdesktop_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motletdesktop.dir/motletdesktop_autogen/mocs_compilation.cpp.o.d"
  "libmotletdesktop.a"
  "libmotletdesktop.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motletdesktop.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
