# The guided levels play the whole game (tests/flow/GameFixture.h); the
# screenshots of the guide steps draw it in the host's window.
target_link_libraries(mf_tests_${id} PRIVATE mergefront_flow mergefront_app)
