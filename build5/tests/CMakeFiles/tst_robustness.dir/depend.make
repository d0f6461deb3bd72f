# Empty dependencies file for tst_robustness.
# This may be replaced when dependencies are built.
