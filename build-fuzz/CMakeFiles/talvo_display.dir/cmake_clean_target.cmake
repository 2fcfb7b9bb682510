file(REMOVE_RECURSE
  "libtalvo_display.a"
)
