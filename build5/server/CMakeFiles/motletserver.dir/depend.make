# Empty dependencies file for motletserver.
# This may be replaced when dependencies are built.
