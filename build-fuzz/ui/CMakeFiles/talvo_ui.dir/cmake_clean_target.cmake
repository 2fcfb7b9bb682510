file(REMOVE_RECURSE
  "libtalvo_ui.a"
)
