file(REMOVE_RECURSE
  "CMakeFiles/manpages"
  "motlet-client-gui.1.gz"
  "motlet-client.1.gz"
  "motlet-server.1.gz"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/manpages.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
