# Empty dependencies file for talvo_display.
# This may be replaced when dependencies are built.
