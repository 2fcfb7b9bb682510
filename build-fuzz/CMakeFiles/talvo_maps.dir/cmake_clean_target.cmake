file(REMOVE_RECURSE
  "libtalvo_maps.a"
)
