# Empty dependencies file for talvo_ui.
# This may be replaced when dependencies are built.
