# Empty compiler generated dependencies file for talvo_terminal.
# This may be replaced when dependencies are built.
