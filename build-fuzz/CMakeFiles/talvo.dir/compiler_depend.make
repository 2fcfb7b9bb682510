# Empty compiler generated dependencies file for talvo.
# This may be replaced when dependencies are built.
