# Empty compiler generated dependencies file for tst_server.
# This may be replaced when dependencies are built.
