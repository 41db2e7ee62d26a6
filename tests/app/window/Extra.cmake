# The window tests share the X display and its one pointer: one at a time, so
# a window never covers another test's window while its pointer clicks.
set(mf_test_properties RESOURCE_LOCK x_display_pointer)
# The battlefield screenshots run the game itself, one process per scene.
target_compile_definitions(mf_tests_${id} PRIVATE MF_GAME_EXE="$<TARGET_FILE:mergefront>")
add_dependencies(mf_tests_${id} mergefront)
