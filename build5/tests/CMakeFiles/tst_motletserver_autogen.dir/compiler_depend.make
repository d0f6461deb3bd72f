# Empty custom commands generated dependencies file for tst_motletserver_autogen.
# This may be replaced when dependencies are built.
