file(REMOVE_RECURSE
  "libtalvo_app.a"
)
