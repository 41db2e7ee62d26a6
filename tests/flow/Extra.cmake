# The replay screenshots draw the game in the host's window.
target_link_libraries(mf_tests_${id} PRIVATE mergefront_app)
