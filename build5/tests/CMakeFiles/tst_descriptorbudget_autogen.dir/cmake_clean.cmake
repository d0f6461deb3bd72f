file(REMOVE_RECURSE
  "CMakeFiles/tst_descriptorbudget_autogen"
  "tst_descriptorbudget_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/tst_descriptorbudget_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
