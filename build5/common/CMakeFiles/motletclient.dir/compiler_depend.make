# Empty compiler generated dependencies file for motletclient.
# This may be replaced when dependencies are built.
