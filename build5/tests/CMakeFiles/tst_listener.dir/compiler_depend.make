# Empty compiler generated dependencies file for tst_listener.
# This may be replaced when dependencies are built.
