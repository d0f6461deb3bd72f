# Empty compiler generated dependencies file for motlet-startup.
# This may be replaced when dependencies are built.
