# Empty custom commands generated dependencies file for motletclient_autogen.
# This may be replaced when dependencies are built.
