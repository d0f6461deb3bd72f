# Empty custom commands generated dependencies file for motlet-dialog-listening_autogen.
# This may be replaced when dependencies are built.
