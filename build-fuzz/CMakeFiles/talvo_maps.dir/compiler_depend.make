# Empty compiler generated dependencies file for talvo_maps.
# This may be replaced when dependencies are built.
