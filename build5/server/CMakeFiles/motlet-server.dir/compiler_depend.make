# Empty compiler generated dependencies file for motlet-server.
# This may be replaced when dependencies are built.
