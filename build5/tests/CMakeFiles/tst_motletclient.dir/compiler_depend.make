# Empty compiler generated dependencies file for tst_motletclient.
# This may be replaced when dependencies are built.
