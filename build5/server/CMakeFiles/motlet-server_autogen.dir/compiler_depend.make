# Empty custom commands generated dependencies file for motlet-server_autogen.
# This may be replaced when dependencies are built.
