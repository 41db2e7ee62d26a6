# The window tests share the X display: one goes full screen, so they take
# the same lock as the game's window tests and never cover one that clicks.
set(mf_test_properties RESOURCE_LOCK x_display_pointer)
