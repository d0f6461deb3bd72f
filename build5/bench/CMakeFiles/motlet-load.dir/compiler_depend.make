# Empty compiler generated dependencies file for motlet-load.
# This may be replaced when dependencies are built.
