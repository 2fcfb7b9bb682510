# Empty compiler generated dependencies file for terminal_keys_fuzz.
# This may be replaced when dependencies are built.
