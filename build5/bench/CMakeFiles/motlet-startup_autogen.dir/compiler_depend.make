# Empty custom commands generated dependencies file for motlet-startup_autogen.
# This may be replaced when dependencies are built.
