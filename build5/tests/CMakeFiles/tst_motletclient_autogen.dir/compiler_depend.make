# Empty custom commands generated dependencies file for tst_motletclient_autogen.
# This may be replaced when dependencies are built.
