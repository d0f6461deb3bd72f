# Empty compiler generated dependencies file for motlet-client-gui.
# This may be replaced when dependencies are built.
