#include "analytics/AFTool.h"
#include "engine/core/Log.h"
#include "tests/analytics/AnalyticsFixture.h"

#include <fstream>
#include <functional>
#include <set>

namespace {

using Store = AnalyticsFixture;
const std::string kDay = "/AFData/2026-12-23";

std::string ReadText(const std::string& full)
{
    std::ifstream in(full);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Store, EventFileHoldsNameStampAndPairsInOrderAndGoesToProductAnalytics)
{
    ASSERT_TRUE(
        AFTool::SaveAF("Ev", { "Zed", 7, "Alpha", true, "Mid", 12.5f, "Gold", std::string("1200"), "No", false }));
    std::string stamp = std::to_string(static_cast<long long>(nowMs));
    std::string path = kDay + "/" + stamp + "/" + stamp;
    EXPECT_EQ(AFTool::FindAF(), path);
    EXPECT_EQ(ReadText(Full(path)),
        R"({"EventName":"Ev","CreateTime":")" + stamp
            + R"(","Zed":"7","Alpha":"True","Mid":"12.5","Gold":"1200","No":"False"})");

    ASSERT_FALSE(product->Tracked().empty());
    const auto& tracked = product->Tracked().back();
    EXPECT_EQ(tracked.eventName, "Ev");
    EXPECT_EQ(tracked.Properties().dump(),
        R"({"EventName":"Ev","CreateTime":")" + stamp
            + R"(","Zed":"7","Alpha":"True","Mid":"12.5","Gold":"1200","No":"False","EventId":"2026-12-23/)" + stamp
            + "/" + stamp + R"("})");
    // The loaded event carries the same identifier for the attribution service.
    std::map<std::string, std::string> data;
    ASSERT_TRUE(AFTool::LoadAF(path, data));
    EXPECT_EQ(data.at("EventId"), "2026-12-23/" + stamp + "/" + stamp);
}

TEST_F(Store, TheHundredAndFirstEventOfADayOpensASecondGroupNamedByItsStamp)
{
    long long first = static_cast<long long>(nowMs);
    for (int i = 0; i < 101; ++i) {
        AFTool::SaveAF(std::string("E").append(std::to_string(i)), {});
        nowMs += 3;
    }
    long long hundredFirst = first + 300;
    EXPECT_EQ(Names(kDay), (std::vector<std::string> { std::to_string(first), std::to_string(hundredFirst) }));
    EXPECT_EQ(Names(kDay + "/" + std::to_string(first)).size(), 100u);
    EXPECT_EQ(
        Names(kDay + "/" + std::to_string(hundredFirst)), (std::vector<std::string> { std::to_string(hundredFirst) }));

    // A restart (memory forgotten) keeps filling the second group.
    AFTool::ForgetCache();
    AFTool::SaveAF("E101", {});
    EXPECT_EQ(Names(kDay).size(), 2u);
    EXPECT_EQ(Names(kDay + "/" + std::to_string(hundredFirst)).size(), 2u);
}

TEST_F(Store, EventsInTheSameMillisecondOrWithTheClockSetBackAreAllKeptInOrderWithTheirRealTimes)
{
    long long t = static_cast<long long>(nowMs);
    AFTool::SaveAF("A", {});
    AFTool::SaveAF("B", {});
    nowMs -= 5000; // clock set back
    AFTool::SaveAF("C", {});
    nowMs += 5000;
    AFTool::SaveAF("D", {});
    auto events = Drain();
    EXPECT_EQ(EventNames(events), (std::vector<std::string> { "A", "B", "C", "D" }));
    ASSERT_EQ(events.size(), 4u);
    std::vector<long long> times;
    std::set<std::string> ids;
    for (auto& e : events) {
        times.push_back(std::stoll(e.at("CreateTime")));
        ids.insert(e.at("EventId"));
    }
    EXPECT_EQ(times, (std::vector<long long> { t, t, t - 5000, t })) << "the time of each event, never in the future";
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(Store, OlderDatesAreDeliveredFirstAndAClockSetBackOverMidnightKeepsRecordingOrder)
{
    nowMs = UtcMs(2026, 12, 23, 23, 59, 59);
    AFTool::SaveAF("Day1", {});
    nowMs = UtcMs(2026, 12, 24, 0, 0, 1); // just after midnight UTC
    AFTool::SaveAF("Late1", {});
    nowMs = UtcMs(2026, 12, 23, 23, 59, 58); // clock set back over midnight
    AFTool::SaveAF("Early1", {});
    AFTool::SaveAF("Early2", {});
    nowMs = UtcMs(2026, 12, 24, 0, 0, 2);
    AFTool::SaveAF("Late2", {});
    EXPECT_EQ(Names("/AFData"), (std::vector<std::string> { "2026-12-23", "2026-12-24" }));
    auto events = Drain();
    EXPECT_EQ(EventNames(events), (std::vector<std::string> { "Day1", "Late1", "Early1", "Early2", "Late2" }));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].at("CreateTime"), std::to_string(static_cast<long long>(UtcMs(2026, 12, 23, 23, 59, 58))));
}

TEST_F(Store, StoreNamesAreNeverGivenTwiceAcrossRunsEvenWithTheClockSetBack)
{
    std::set<std::string> ids;
    for (int run = 0; run < 3; ++run) {
        for (int i = 0; i < 3; ++i)
            AFTool::SaveAF("E", {});
        for (auto& e : Drain())
            EXPECT_TRUE(ids.insert(e.at("EventId")).second) << e.at("EventId");
        // A new run with an empty store and the clock a minute back.
        AFTool::ForgetCache();
        nowMs -= 60000;
    }
    EXPECT_EQ(ids.size(), 9u);
}

TEST_F(Store, AKillBetweenStoringAndProductAnalyticsIsMadeGoodAtTheNextStart)
{
    // Run 1 stores three events; product analytics takes only the first (as
    // if the run was killed right after writing the last two files).
    AFTool::SaveAF("A", { "K", 1 });
    product->SetFailTrack(true);
    AFTool::SaveAF("B", { "K", 2 });
    AFTool::SaveAF("C", { "K", 3 });
    product->SetFailTrack(false);
    ASSERT_EQ(product->Tracked().size(), 1u);

    // Run 2: a new service reads what it has recorded; the store passes on
    // what it holds beyond its mark, and the service drops what it has.
    auto next = std::make_shared<engine::OfflineProductAnalytics>();
    next->StartThinkingAnalytics();
    engine::ProductAnalyticsService::SetCurrent(next);
    AFTool::ForgetCache();
    AFTool::SaveAF("D", {});
    std::vector<std::string> names;
    for (auto& e : next->Tracked())
        names.push_back(e.eventName);
    EXPECT_EQ(names, (std::vector<std::string> { "B", "C", "D" }));
    ASSERT_FALSE(next->Tracked().empty());
    EXPECT_EQ(next->Tracked()[0].Properties()["K"], "2");
    EXPECT_EQ(next->Duplicates(), 1) << "A was taken by the first run";

    // Run 3: nothing is passed on twice.
    auto third = std::make_shared<engine::OfflineProductAnalytics>();
    third->StartThinkingAnalytics();
    engine::ProductAnalyticsService::SetCurrent(third);
    AFTool::ForgetCache();
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "A", "B", "C", "D" }));
    EXPECT_TRUE(third->Tracked().empty());
    std::ifstream in(Full(std::string("/") + engine::OfflineProductAnalytics::kEventsFile));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 4) << "each event once in the product log";
}

// Product analytics misses events in one run: the next start passes on every
// one it has not taken, however the run went on. Each case plays run 1 (and
// run 2 where the hand-over at start-up fails), then a clean start checks.
class UntrackedEvents;
struct UntrackedCase {
    const char* name;
    std::function<void(UntrackedEvents&)> runs; // ends with a run whose misses must be made good
    std::vector<std::string> passedOnAtTheNextStart;
};

void PrintTo(const UntrackedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UntrackedEvents : public Store, public ::testing::WithParamInterface<UntrackedCase> {
public:
    using Store::product;
    void NewRun(bool failing)
    {
        product = std::make_shared<engine::OfflineProductAnalytics>();
        product->StartThinkingAnalytics();
        product->SetFailTrack(failing);
        engine::ProductAnalyticsService::SetCurrent(product);
        AFTool::ForgetCache();
    }
};

TEST_P(UntrackedEvents, AreHandedOverAtTheNextStart)
{
    GetParam().runs(*this);
    NewRun(false);
    AFTool::FindAF(); // the first use of the store in a run hands over what was missed
    std::vector<std::string> names;
    for (auto& e : product->Tracked())
        names.push_back(e.eventName);
    EXPECT_EQ(names, GetParam().passedOnAtTheNextStart);
}

INSTANTIATE_TEST_SUITE_P(Runs, UntrackedEvents,
    ::testing::Values(
        // Run 1 misses B; run 2's hand-over at start-up fails too: run 3 gets it.
        UntrackedCase { "HandOverFailedAtStartUp",
            [](UntrackedEvents& t) {
                AFTool::SaveAF("A", {});
                t.product->SetFailTrack(true);
                AFTool::SaveAF("B", {});
                t.NewRun(true);
                AFTool::FindAF();
            },
            { "B" } },
        // One refused event, then more successes than the mark's interval: the
        // mark never passes the refused one.
        UntrackedCase { "OneRefusedThenMoreThanAMarkOfSuccesses",
            [](UntrackedEvents& t) {
                AFTool::SaveAF("A", {});
                t.product->SetFailTrack(true);
                AFTool::SaveAF("Refused", {});
                t.product->SetFailTrack(false);
                for (int i = 0; i < AFTool::AF_TRACKED_MARK_EVERY + 3; ++i)
                    AFTool::SaveAF("Later", {});
            },
            { "Refused" } }), // the service drops the ones it has taken before
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Store, DeletingTheLastEventRemovesItsGroupAndDateButKeepsTheRoot)
{
    for (int i = 0; i < 101; ++i)
        AFTool::SaveAF("E", {});
    nowMs = UtcMs(2026, 12, 24, 9);
    AFTool::SaveAF("Next day", {});
    auto events = Drain();
    EXPECT_EQ(events.size(), 102u);
    EXPECT_TRUE(std::filesystem::is_directory(Full("/AFData")));
    EXPECT_TRUE(Names("/AFData").empty());
    EXPECT_EQ(AFTool::FindAF(), "");

    // The next events open a date and a group again, named by the first of them.
    AFTool::SaveAF("X", {});
    AFTool::SaveAF("Y", {});
    std::vector<std::string> dates = Names("/AFData");
    ASSERT_EQ(dates.size(), 1u);
    std::vector<std::string> groups = Names("/AFData/" + dates[0]);
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::string> files = Names("/AFData/" + dates[0] + "/" + groups[0]);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], groups[0]);
    // Deleting one event of a group that holds others keeps the folders.
    AFTool::DeleteAF(AFTool::FindAF());
    EXPECT_EQ(Names("/AFData").size(), 1u);
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "Y" }));
}

TEST_F(Store, AnEmptyStoreFindsNothingAndMakesTheRoot)
{
    EXPECT_EQ(AFTool::FindAF(), "");
    EXPECT_TRUE(std::filesystem::is_directory(Full("/AFData")));
}

// Writing and delivering in turns, across group and day boundaries and a
// restart, delivers every event once in recording order.
TEST_F(Store, InterleavedStoringAndDeliveryKeepsEveryEventOnceInOrder)
{
    int recorded = 0;
    std::vector<std::string> delivered;
    auto record = [&](int n) {
        for (int i = 0; i < n; ++i) {
            AFTool::SaveAF(std::to_string(recorded++), {});
            nowMs += 1;
        }
    };
    auto deliver = [&](int n) {
        for (int i = 0; i < n; ++i) {
            std::string path = AFTool::FindAF();
            if (path.empty())
                return;
            std::map<std::string, std::string> data;
            ASSERT_TRUE(AFTool::LoadAF(path, data));
            delivered.push_back(data.at("EventName"));
            AFTool::DeleteAF(path);
        }
    };
    record(150);
    deliver(120);
    record(60);
    // 150 - 120 + 60 leaves 90 events, so asking for 95 runs the store dry and its folders are
    // removed. The next record has to create a group anew and not trust a remembered one.
    deliver(95); // empties the write group
    record(30);
    AFTool::ForgetCache();
    deliver(10);
    nowMs = UtcMs(2026, 12, 24, 1);
    record(5);
    deliver(1000);
    ASSERT_EQ(delivered.size(), static_cast<size_t>(recorded));
    for (int i = 0; i < recorded; ++i)
        EXPECT_EQ(delivered[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_TRUE(Names("/AFData").empty());
}

TEST_F(Store, AStrayTemporaryFileFromAKilledWriteLosesNothingStored)
{
    AFTool::SaveAF("Stored1", {});
    AFTool::SaveAF("Stored2", {});
    std::string group = kDay + "/" + std::to_string(static_cast<long long>(nowMs));
    // Killed while writing the next event: only its temporary file exists.
    std::string next = std::to_string(static_cast<long long>(nowMs) + 2);
    std::ofstream(Full(group + "/" + next + ".tmp")) << R"({"EventName":"Half)";
    // ... and another kill right after opening a new group for the day.
    std::string lonely = kDay + "/" + std::to_string(static_cast<long long>(nowMs) + 10);
    std::filesystem::create_directories(Full(lonely));
    std::ofstream(Full(lonely + "/" + std::to_string(static_cast<long long>(nowMs) + 10) + ".tmp")) << "{";

    AFTool::ForgetCache(); // the next run
    nowMs += 20;
    AFTool::SaveAF("AfterRestart", {});
    engine::LogCapture log;
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "Stored1", "Stored2", "AfterRestart" }));
    EXPECT_TRUE(Names("/AFData").empty()) << "leftovers are cleared";
    EXPECT_EQ(log.Count("removed unfinished event file"), 2);
    EXPECT_FALSE(Exists("/AFBroken"));
}

TEST_F(Store, UnreadableEventFilesAreReportedOnceSetAsideAndDoNotBlockOthers)
{
    AFTool::SaveAF("First", {});
    nowMs += 1;
    AFTool::SaveAF("Torn", {});
    nowMs += 1;
    AFTool::SaveAF("NotText", {});
    nowMs += 1;
    AFTool::SaveAF("Nameless", {});
    nowMs += 1;
    AFTool::SaveAF("Last", {});
    std::string group = kDay + "/" + std::to_string(static_cast<long long>(nowMs) - 4);
    auto file = [&](int i) { return Full(group + "/" + std::to_string(static_cast<long long>(nowMs) - 4 + i)); };
    std::ofstream(file(1), std::ios::trunc) << R"({"EventName":"To)";
    std::ofstream(file(2), std::ios::trunc) << R"({"EventName":"NotText","Level":4})";
    std::ofstream(file(3), std::ios::trunc) << R"({"CreateTime":"1"})";
    std::ofstream(Full(group + "/notes.txt")) << "hello";

    engine::LogCapture log;
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "First", "Last" }));
    EXPECT_EQ(log.Count("cannot be read"), 4);
    EXPECT_EQ(Names("/AFBroken").size(), 4u);
    EXPECT_TRUE(Names("/AFData").empty());
    EXPECT_EQ(AFTool::FindAF(), "");
    EXPECT_EQ(log.Count("cannot be read"), 4) << "reported once";
}

TEST_F(Store, EmptyLeftoverFoldersDoNotStallDelivery)
{
    std::filesystem::create_directories(Full("/AFData/2026-12-20")); // date without groups
    std::filesystem::create_directories(Full("/AFData/2026-12-21/1000")); // group without files
    std::filesystem::create_directories(Full("/AFData/2026-12-22/5/sub")); // a group holding only a folder
    std::filesystem::create_directories(Full("/AFData/not-a-date/1")); // not part of the store
    AFTool::SaveAF("Waiting", {});
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "Waiting" }));
    EXPECT_FALSE(Exists("/AFData/2026-12-20"));
    EXPECT_FALSE(Exists("/AFData/2026-12-21"));
    EXPECT_TRUE(Exists("/AFData/not-a-date/1"));
}

TEST_F(Store, FollowsAChangeOfPrivateStorage)
{
    AFTool::SaveAF("InFirst", {});
    {
        TempStorage other; // the host points private storage elsewhere
        EXPECT_EQ(AFTool::FindAF(), "");
        AFTool::SaveAF("InSecond", {});
        EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "InSecond" }));
    }
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "InFirst" }));
}

TEST_F(Store, AStoreThatCannotBeWrittenIsReportedAndProductAnalyticsStillGetsTheEvent)
{
    std::ofstream(Full("/AFData")) << "a file where the folder should be";
    engine::LogCapture log;
    EXPECT_FALSE(AFTool::SaveAF("Lost", { "Level", 1 }));
    EXPECT_EQ(log.Count("cannot store event 'Lost'"), 1);
    ASSERT_FALSE(product->Tracked().empty());
    EXPECT_EQ(product->Tracked().back().eventName, "Lost");
    EXPECT_EQ(AFTool::FindAF(), "");
}

TEST_F(Store, AFailingProductAnalyticsServiceIsLoggedAndTheEventStillStored)
{
    product->SetFailTrack(true);
    engine::LogCapture log;
    EXPECT_TRUE(AFTool::SaveAF("Kept", {}));
    EXPECT_EQ(log.Count("TATools: cannot track event 'Kept'"), 1);
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "Kept" }));
}

} // namespace
