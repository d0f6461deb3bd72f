# Empty compiler generated dependencies file for tst_deliverylog.
# This may be replaced when dependencies are built.
