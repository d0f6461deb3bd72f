file(REMOVE_RECURSE
  "libmotletclient.a"
)
