# Empty dependencies file for talvo_fuzz_core.
# This may be replaced when dependencies are built.
