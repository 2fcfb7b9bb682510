# Empty dependencies file for data_file_fuzz.
# This may be replaced when dependencies are built.
