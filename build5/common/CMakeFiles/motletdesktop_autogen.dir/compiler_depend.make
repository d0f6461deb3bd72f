# Empty custom commands generated dependencies file for motletdesktop_autogen.
# This may be replaced when dependencies are built.
