file(REMOVE_RECURSE
  "CMakeFiles/motlet-baseline_autogen"
  "motlet-baseline_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/motlet-baseline_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
