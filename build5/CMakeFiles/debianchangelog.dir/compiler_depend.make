# Empty custom commands generated dependencies file for debianchangelog.
# This may be replaced when dependencies are built.
