# Empty compiler generated dependencies file for tst_descriptorbudget.
# This may be replaced when dependencies are built.
