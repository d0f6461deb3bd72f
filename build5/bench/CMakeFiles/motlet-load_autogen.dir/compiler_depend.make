# Empty custom commands generated dependencies file for motlet-load_autogen.
# This may be replaced when dependencies are built.
