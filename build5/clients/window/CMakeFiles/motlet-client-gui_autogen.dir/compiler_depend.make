# Empty custom commands generated dependencies file for motlet-client-gui_autogen.
# This may be replaced when dependencies are built.
