# Empty dependencies file for tst_clientwindow.
# This may be replaced when dependencies are built.
