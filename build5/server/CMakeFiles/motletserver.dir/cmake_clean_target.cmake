file(REMOVE_RECURSE
  "libmotletserver.a"
)
