file(REMOVE_RECURSE
  "CMakeFiles/motletserver_autogen"
  "motletserver_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motletserver_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
