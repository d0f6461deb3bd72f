file(REMOVE_RECURSE
  "CMakeFiles/motletclient_autogen"
  "motletclient_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motletclient_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
