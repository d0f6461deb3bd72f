# Empty custom commands generated dependencies file for motletserver_autogen.
# This may be replaced when dependencies are built.
