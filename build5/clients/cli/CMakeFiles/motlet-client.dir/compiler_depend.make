# Empty compiler generated dependencies file for motlet-client.
# This may be replaced when dependencies are built.
