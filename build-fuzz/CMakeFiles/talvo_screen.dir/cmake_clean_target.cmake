file(REMOVE_RECURSE
  "libtalvo_screen.a"
)
