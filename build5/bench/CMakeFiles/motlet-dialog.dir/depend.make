# Empty dependencies file for motlet-dialog.
# This may be replaced when dependencies are built.
