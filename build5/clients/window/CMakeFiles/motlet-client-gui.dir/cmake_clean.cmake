file(REMOVE_RECURSE
  "CMakeFiles/motlet-client-gui_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/motlet-client-gui_autogen.dir/ParseCache.txt"
  "motlet-client-gui_autogen"
  "CMakeFiles/motlet-client-gui.dir/main.cpp.o"
  "CMakeFiles/motlet-client-gui.dir/main.cpp.o.d"
  "CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp.o"
  "CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp.o.d"
  "CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/motlet-client-gui.dir/motlet-client-gui_autogen/mocs_compilation.cpp.o.d"
  "motlet-client-gui"
  "motlet-client-gui.pdb"
  "motlet-client-gui_autogen/EWIEGA46WW/qrc_window.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/motlet-client-gui.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
