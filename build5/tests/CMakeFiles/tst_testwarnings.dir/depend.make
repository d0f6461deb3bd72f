# Empty dependencies file for tst_testwarnings.
# This may be replaced when dependencies are built.
