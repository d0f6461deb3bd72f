# Empty dependencies file for tst_motletserver.
# This may be replaced when dependencies are built.
