# Empty dependencies file for address_file_fuzz.
# This may be replaced when dependencies are built.
