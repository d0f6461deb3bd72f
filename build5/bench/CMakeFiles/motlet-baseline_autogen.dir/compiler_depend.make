# Empty custom commands generated dependencies file for motlet-baseline_autogen.
# This may be replaced when dependencies are built.
