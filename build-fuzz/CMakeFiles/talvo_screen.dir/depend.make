# Empty dependencies file for talvo_screen.
# This may be replaced when dependencies are built.
