file(REMOVE_RECURSE
  "CMakeFiles/tst_motletclient_autogen"
  "tst_motletclient_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/tst_motletclient_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
