# Empty custom commands generated dependencies file for motlet-client_autogen.
# This may be replaced when dependencies are built.
