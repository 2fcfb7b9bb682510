# Empty compiler generated dependencies file for data_check_fuzz.
# This may be replaced when dependencies are built.
