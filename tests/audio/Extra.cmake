# The attack sound plays in a battle (tests/battle/BattleTestSupport.h) and
# the volume slider sits on the settings page (tests/ui/PageFixture.h).
target_link_libraries(mf_tests_${id} PRIVATE mergefront_battle)
