# Empty dependencies file for tst_client.
# This may be replaced when dependencies are built.
