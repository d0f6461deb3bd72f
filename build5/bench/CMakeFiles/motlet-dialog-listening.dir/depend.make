# Empty dependencies file for motlet-dialog-listening.
# This may be replaced when dependencies are built.
