# Empty custom commands generated dependencies file for tst_deliverylog_autogen.
# This may be replaced when dependencies are built.
