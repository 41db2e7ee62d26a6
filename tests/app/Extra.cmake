# The corruption table runs the game itself, one process per damaged bundle.
target_compile_definitions(mf_tests_${id} PRIVATE MF_GAME_EXE="$<TARGET_FILE:mergefront>")
add_dependencies(mf_tests_${id} mergefront)
