file(REMOVE_RECURSE
  "libtalvo_terminal.a"
)
