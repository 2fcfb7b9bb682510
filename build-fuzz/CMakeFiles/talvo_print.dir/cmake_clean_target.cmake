file(REMOVE_RECURSE
  "libtalvo_print.a"
)
