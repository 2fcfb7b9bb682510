# Empty compiler generated dependencies file for talvo_print.
# This may be replaced when dependencies are built.
