file(REMOVE_RECURSE
  "libmotletdesktop.a"
)
