file(REMOVE_RECURSE
  "CMakeFiles/tst_clientwindow_autogen"
  "tst_clientwindow_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/tst_clientwindow_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
