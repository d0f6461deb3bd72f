file(REMOVE_RECURSE
  "CMakeFiles/debianchangelog"
  "changelog.Debian.gz"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/debianchangelog.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
