# Empty compiler generated dependencies file for motletclientwindow.
# This may be replaced when dependencies are built.
