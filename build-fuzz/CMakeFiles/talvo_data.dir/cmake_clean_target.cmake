file(REMOVE_RECURSE
  "libtalvo_data.a"
)
