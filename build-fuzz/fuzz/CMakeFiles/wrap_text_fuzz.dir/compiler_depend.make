# Empty compiler generated dependencies file for wrap_text_fuzz.
# This may be replaced when dependencies are built.
