# Empty compiler generated dependencies file for motlet-baseline.
# This may be replaced when dependencies are built.
