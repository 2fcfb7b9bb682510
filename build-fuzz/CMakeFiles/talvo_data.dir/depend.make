# Empty dependencies file for talvo_data.
# This may be replaced when dependencies are built.
