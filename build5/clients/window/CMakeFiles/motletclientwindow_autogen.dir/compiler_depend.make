# Empty custom commands generated dependencies file for motletclientwindow_autogen.
# This may be replaced when dependencies are built.
