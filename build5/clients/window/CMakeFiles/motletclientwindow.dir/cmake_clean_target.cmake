file(REMOVE_RECURSE
  "libmotletclientwindow.a"
)
