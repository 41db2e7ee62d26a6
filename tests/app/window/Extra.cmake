# The window tests share the X display and its one pointer: one at a time, so
# a window never covers another test's window while its pointer clicks.
set(mf_test_properties RESOURCE_LOCK x_display_pointer)
