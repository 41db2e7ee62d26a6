/*
 * Checks what AFRecorder turns each game action into: an event name plus ordered text pairs. Every
 * call is observed at two ends, in the product analytics service through Tracked() and in the
 * event store through Drain(). PairsOf strips the parts that the store adds, so that expectations
 * hold only the recorder's own pairs. The later tests cover durations, which depend on the calls
 * made before, and the order of events that share one time stamp.
 */
#include "analytics/AFRecorder.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/analytics/AnalyticsFixture.h"

#include <functional>

namespace {

using Recorder = AnalyticsFixture;

// The pairs of the last tracked event after "EventName" and "CreateTime".
std::string PairsOf(const engine::OfflineProductAnalytics::TrackedEvent& e)
{
    // ordered_json keeps insertion order, so comparing the dumped text also checks the order of
    // the pairs; a plain json object would sort the keys.
    nlohmann::ordered_json rest = nlohmann::ordered_json::object();
    int i = 0;
    // Kept in a local because items() only refers to the object, which has to outlive the loop.
    const nlohmann::ordered_json properties = e.Properties();
    // The counter goes up for every key, so positions 0 and 1 are skipped and Level at position 2
    // is the first one kept. The event id is dropped by its key, since it differs from event to
    // event.
    for (auto& [key, value] : properties.items())
        if (i++ >= 2 && key != AFTool::AF_EVENT_ID_KEY)
            rest[key] = value;
    return rest.dump();
}

TEST_F(Recorder, EveryOperationRecordsItsNameAndPairsInOrder)
{
    // One recorder call with the exact event name and the exact JSON text expected from it, in
    // which numbers and flags are strings too.
    struct Case {
        std::function<void(AFRecorder&)> call;
        const char* name;
        const char* pairs;
    };
    // Flags are written as "True" and "False". The calls ending in _N put their number into the
    // event name, while their plain partners leave it out altogether: 12 gives af_AdRewardAD_12
    // and af_AdRewardAD, both without pairs.
    const Case cases[] = {
        { [](AFRecorder& r) { r.Login(); }, "Login", "{}" },
        { [](AFRecorder& r) { r.OfflineReward(3, "100", "400"); }, "OfflineReward",
            R"({"Multiple":"3","BeforeGold":"100","AfterGold":"400"})" },
        { [](AFRecorder& r) { r.EnterPrepare(7, "1001,0,2003", "0", "1002,1002", "0"); }, "EnterPrepare",
            R"({"Level":"7","PlayerTeam":"1001,0,2003","PlayerTeamPower":"0","EnemyTeam":"1002,1002","EnemyTeamPower":"0"})" },
        { [](AFRecorder& r) { r.BuyUnitByGold(7, 2, "1000", "880", "120"); }, "BuyUnitByGold",
            R"({"Level":"7","UnitType":"2","BeforeGold":"1000","AfterGold":"880","diffGold":"120"})" },
        { [](AFRecorder& r) { r.BuyUnitByReward(7, 2004); }, "BuyUnitByReward", R"({"Level":"7","UnitType":"2004"})" },
        { [](AFRecorder& r) { r.DragUnit(7, 1, 1003); }, "DragUnit",
            R"({"Level":"7","UnitType":"1","UnitGrade":"1003"})" },
        { [](AFRecorder& r) { r.MergeUnit(7, 2, 2001); }, "MergeUnit",
            R"({"Level":"7","UnitType":"2","UnitGrade":"2001"})" },
        { [](AFRecorder& r) { r.OpenUnitHandbook(7); }, "OpenUnitHandbook", R"({"Level":"7"})" },
        { [](AFRecorder& r) { r.CloseUnitHandbook(7); }, "CloseUnitHandbook", R"({"Level":"7"})" },
        { [](AFRecorder& r) { r.OpenSetting(7); }, "OpenSetting", R"({"Level":"7"})" },
        { [](AFRecorder& r) { r.CloseSetting(7); }, "CloseSetting", R"({"Level":"7"})" },
        { [](AFRecorder& r) { r.SummaryReward(4, false, 1, "10", "15"); }, "SummaryReward",
            R"({"Level":"4","IsWin":"False","Multiple":"1","BeforeGold":"10","AfterGold":"15"})" },
        { [](AFRecorder& r) { r.ShowInterstitial(false); }, "ShowInterstitial", R"({"Has":"False"})" },
        { [](AFRecorder& r) { r.ShowInterstitial(true); }, "ShowInterstitial", R"({"Has":"True"})" },
        { [](AFRecorder& r) { r.ShowReward(false); }, "ShowReward", R"({"Has":"False"})" },
        { [](AFRecorder& r) { r.ShowReward(true); }, "ShowReward", R"({"Has":"True"})" },
        { [](AFRecorder& r) { r.AdRewardAD(12); }, "af_AdRewardAD", "{}" },
        { [](AFRecorder& r) { r.AdRewardAD_N(12); }, "af_AdRewardAD_12", "{}" },
        { [](AFRecorder& r) { r.InsertionADs(3); }, "af_InsertionADs", "{}" },
        { [](AFRecorder& r) { r.InsertionADs_N(3); }, "af_InsertionADs_3", "{}" },
        { [](AFRecorder& r) { r.Level(5); }, "af_Level", "{}" },
        { [](AFRecorder& r) { r.Level_N(5); }, "af_Level_5", "{}" },
    };
    for (const auto& c : cases) {
        size_t before = product->Tracked().size();
        c.call(AFRecorder::I());
        // Stops here if nothing was tracked; back() would otherwise show the event of the previous
        // case.
        ASSERT_EQ(product->Tracked().size(), before + 1) << c.name;
        const auto& e = product->Tracked().back();
        EXPECT_EQ(e.eventName, c.name);
        EXPECT_EQ(PairsOf(e), c.pairs) << c.name;
    }
    // nowMs stands still during the loop, so this also shows that events with equal times do not
    // overwrite each other in the store.
    EXPECT_EQ(Drain().size(), std::size(cases)) << "each one stored";
}

TEST_F(Recorder, DurationsUseRealTimeWhateverTheGameTimeDoes)
{
    engine::World world;
    // Step takes game seconds first and real seconds second. Starting at 100 real seconds shows
    // that a duration is a difference: 112.5 - 100 = 12.5 for the preparation and 119.75 - 112.5 =
    // 7.25 for the battle. These values are exact in binary, so their text can be compared
    // directly.
    world.Step(0.0f, 100.0f);
    AFRecorder::I().EnterPrepare(2, "1001", "0", "1001", "0");
    world.Step(0.0f, 12.5f); // game time paused
    AFRecorder::I().StartBattle(2, "1001", "0", "1001", "0");
    world.Step(60.0f, 7.25f); // game time sped up
    AFRecorder::I().FinishBattle(2, true);

    auto events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].at("PrepareDuration"), "12.5");
    EXPECT_EQ(events[2].at("BattleDuration"), "7.25");
    EXPECT_EQ(events[2].at("IsWin"), "True");
    // The last but one tracked event is StartBattle, which carries the preparation time between
    // its level and its teams.
    EXPECT_EQ(PairsOf(product->Tracked()[product->Tracked().size() - 2]),
        R"({"Level":"2","PrepareDuration":"12.5","PlayerTeam":"1001","PlayerTeamPower":"0","EnemyTeam":"1001","EnemyTeamPower":"0"})");
    EXPECT_EQ(PairsOf(product->Tracked().back()), R"({"Level":"2","BattleDuration":"7.25","IsWin":"True"})");
}

TEST_F(Recorder, AWonBattleAtLevelFourIsDeliveredAsLevelEventsThenTheReward)
{
    // As the settlement records it, all within one millisecond.
    AFRecorder::I().FinishBattle(4, true);
    AFRecorder::I().Level(5);
    AFRecorder::I().Level_N(5);
    AFRecorder::I().SummaryReward(4, true, 3, "1000", "4000");
    auto events = Drain();
    // All four events have the same time, so their order has to come from the store and not from
    // the clock.
    EXPECT_EQ(
        EventNames(events), (std::vector<std::string> { "FinishBattle", "af_Level", "af_Level_5", "SummaryReward" }));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].at("Level"), "4");
    EXPECT_EQ(events[3].at("IsWin"), "True");
    EXPECT_EQ(events[3].at("AfterGold"), "4000");
}

} // namespace
