file(REMOVE_RECURSE
  "libtalvo_fuzz_core.a"
)
