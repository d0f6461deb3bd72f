# Empty custom commands generated dependencies file for motlet-dialog_autogen.
# This may be replaced when dependencies are built.
