# The guided levels play the whole game (tests/flow/GameFixture.h).
target_link_libraries(mf_tests_${id} PRIVATE mergefront_flow)
