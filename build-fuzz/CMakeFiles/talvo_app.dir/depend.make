# Empty dependencies file for talvo_app.
# This may be replaced when dependencies are built.
