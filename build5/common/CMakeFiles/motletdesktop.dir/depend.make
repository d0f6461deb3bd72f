# Empty dependencies file for motletdesktop.
# This may be replaced when dependencies are built.
