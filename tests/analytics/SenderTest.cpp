/*
 * Runs AFSender inside a stepped world and follows events from the store to the offline
 * attribution service. The sender takes the oldest stored event, sends it, and removes it from the
 * store only once the service has accepted it. The tests therefore compare three places: the
 * counters of the service, the file of delivered events and what is left in the store. Restarts
 * are played by destroying the world, forgetting the cache of AFTool and installing a new service
 * over the same storage folder.
 */
#include "analytics/AFSender.h"
#include "analytics/FBController.h"
#include "engine/analytics/StorageRoom.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/analytics/AnalyticsFixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace {

// Four frames make a second, and 0.25 is exact in binary, so the sums of frame times carry no
// rounding error.
constexpr float kFrame = 0.25f;

class Sender : public AnalyticsFixture {
protected:
    // Held by pointer so that a test can destroy it to play the end of a run. The node's component
    // goes with it, which leaves sender unusable until AddSender is called again.
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::shared_ptr<engine::OfflineAttributionService> service;
    AFSender* sender = nullptr;
    std::vector<long long> sendFrames; // frames in which an event left
    int maxPending = 0;

    void SetUp() override
    {
        // Has to come first, because the base SetUp clears the current attribution service.
        AnalyticsFixture::SetUp();
        InstallService();
    }
    // The default delay is longer than one frame, so an event stays pending across a frame
    // boundary and maxPending can see it. Each call replaces the service, and the new one counts
    // from zero.
    void InstallService(double delaySeconds = 0.3)
    {
        service = std::make_shared<engine::OfflineAttributionService>();
        engine::AttributionSettings s;
        s.answerDelaySeconds = delaySeconds;
        service->SetSettings(s);
        engine::AttributionService::SetCurrent(service);
    }
    void AddSender(bool debug = false)
    {
        auto* node = world->CreateNode("Analytics");
        sender = node->AddComponent<AFSender>();
        // Set before the world is stepped, so that the service is started with these values.
        sender->devKey = "dev-key";
        sender->appID = "app-id";
        sender->isDebug = debug;
    }
    void Run(float seconds)
    {
        // Adding 0.5 before the cast rounds to the nearest whole frame: 1.25 seconds gives 5
        // steps.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            int before = service->Sent();
            world->Step(kFrame, kFrame);
            if (service->Sent() != before)
                sendFrames.push_back(engine::Time::frameCount);
            maxPending = std::max(maxPending, service->Pending());
        }
    }
    // Reads the names from the service's file, one JSON object per line, in order of acceptance.
    // The file lies in the test's storage folder, so the list carries on across a replaced
    // service. A file that does not exist gives an empty list.
    std::vector<std::string> Delivered() const
    {
        std::vector<std::string> out;
        std::ifstream in(storage.Dir() + "/" + engine::OfflineAttributionService::kEventsFile);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
        return out;
    }
    void Record(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            AFTool::SaveAF(n, { "Level", 3 });
            // Gives each event a time stamp of its own.
            nowMs += 10;
        }
    }
};

TEST_F(Sender, AnEmptyStoreSendsNothing)
{
    AddSender();
    Run(5);
    EXPECT_EQ(service->Sent(), 0);
    EXPECT_TRUE(sender->isSent);
    EXPECT_TRUE(service->IsStarted());
    EXPECT_EQ(service->DevKey(), "dev-key");
    EXPECT_EQ(service->AppId(), "app-id");
    AFSender::sendRevenueEvent("video", 0.25);
    Run(2);
    EXPECT_EQ(service->Sent(), 0) << "paid revenue is not reported";
}

TEST_F(Sender, DeliversOneEventAtATimeOldestFirstAtMostOncePerSecond)
{
    Record({ "A", "B", "C" });
    AddSender();
    Run(1);
    EXPECT_EQ(service->Sent(), 0) << "waits a second first";
    Run(6);
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(maxPending, 1);
    ASSERT_EQ(sendFrames.size(), 3u);
    // Checks the distance between neighbouring sends in frames: at least 4 frames * 0.25 = 1
    // second.
    for (size_t i = 1; i < sendFrames.size(); ++i)
        EXPECT_GE((sendFrames[i] - sendFrames[i - 1]) * kFrame, 1.0f);
    EXPECT_TRUE(Names("/AFData").empty());
    EXPECT_TRUE(sender->isSent);

    // Events recorded while running go out too, with their values.
    Record({ "D" });
    Run(2);
    EXPECT_EQ(Delivered().back(), "D");
    std::ifstream in(storage.Dir() + "/" + engine::OfflineAttributionService::kEventsFile);
    std::string line;
    // A, B and C fill the first three lines, so the fourth read leaves D in line.
    for (int i = 0; i < 4; ++i)
        std::getline(in, line);
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["values"]["Level"], "3");
    EXPECT_TRUE(j["values"].contains("CreateTime"));
    // The name travels as the event itself and is not repeated among its values.
    EXPECT_FALSE(j["values"].contains("EventName"));
}

TEST_F(Sender, ARefusedEventStaysAndIsSentAgainBeforeTheNext)
{
    Record({ "A", "B", "C" });
    // A is refused twice and accepted at the third attempt; with B and C that makes the 5 sends
    // expected below.
    service->RefuseNext(2);
    AddSender();
    Run(1.5f);
    EXPECT_EQ(service->Sent(), 1);
    Run(0.5f);
    EXPECT_EQ(service->Refused(), 1);
    EXPECT_EQ(Names("/AFData/2026-12-23").size(), 1u);
    EXPECT_NE(AFTool::FindAF(), "") << "still stored";
    Run(8);
    EXPECT_EQ(service->Sent(), 5);
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(maxPending, 1);
    EXPECT_EQ(AFTool::FindAF(), "");
}

TEST_F(Sender, WithNoAnswerNothingMoreIsSent)
{
    // An answer delay this long never runs out within the test.
    InstallService(1e9);
    Record({ "A", "B" });
    AddSender();
    Run(10);
    EXPECT_EQ(service->Sent(), 1);
    EXPECT_FALSE(sender->isSent);
    // A was sent but never accepted, so it is still in the store ahead of B.
    EXPECT_EQ(EventNames(Drain()), (std::vector<std::string> { "A", "B" })) << "nothing lost";
}

TEST_F(Sender, EventsInFlightWhenTheGameStopsGoOutAfterTheNextStart)
{
    InstallService(1e9);
    Record({ "A", "B" });
    AddSender();
    Run(3);
    EXPECT_EQ(service->Sent(), 1);
    world.reset(); // the app stops with A in flight
    // A new process would start without the memory of the store, so only the files may carry A and
    // B over.
    AFTool::ForgetCache();
    world = std::make_unique<engine::World>();
    InstallService();
    AddSender();
    Run(4);
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "A", "B" }));
}

TEST_F(Sender, AnUnreadableEventIsSetAsideAndTheNextGoesInTheSameSecond)
{
    Record({ "A", "B" });
    std::string torn = AFTool::FindAF();
    // Cuts the oldest event, A, down to text that is not valid JSON.
    std::ofstream(storage.Dir() + torn, std::ios::trunc) << "{";
    AddSender();
    engine::LogCapture log;
    // Just long enough for the first send. B already takes that turn, so skipping A costs no extra
    // second.
    Run(1.25f);
    EXPECT_EQ(service->Sent(), 1);
    Run(1);
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "B" }));
    EXPECT_EQ(log.Count("cannot be read"), 1);
    EXPECT_EQ(Names("/AFBroken").size(), 1u);
}

TEST_F(Sender, DebugModeLogsEachAcceptedEventToTheServiceLog)
{
    Record({ "A" });
    AddSender(true);
    // Read before running, because the file is gone once the event has been accepted, and the log
    // line names its path.
    std::string path = AFTool::FindAF();
    Run(3);
    EXPECT_TRUE(service->IsDebug());
    EXPECT_EQ(service->DebugLines(), (std::deque<std::string> { "Response send AF " + path }));
}

TEST_F(Sender, KeepsSendingAfterItsNodeIsDeactivatedAndActivatedAgain)
{
    AddSender();
    Run(2);
    // Recording does not depend on the sender: A is stored while the node is inactive and waits
    // there.
    sender->GetNode()->SetActive(false);
    Record({ "A" });
    Run(3);
    EXPECT_EQ(service->Sent(), 0);
    sender->GetNode()->SetActive(true);
    Run(3);
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "A" }));
}

TEST_F(Sender, FBControllerInitialisesTheSocialServiceOnlyWhenNeeded)
{
    auto social = std::make_shared<engine::OfflineSocialService>();
    engine::SocialService::SetCurrent(social);
    world->CreateNode("Social")->AddComponent<FBController>();
    world->Step(kFrame);
    EXPECT_TRUE(social->IsInitialized());
    world->CreateNode("Social2")->AddComponent<FBController>();
    world->Step(kFrame);
    // The second controller finds the service initialised and leaves it alone, so the count stays
    // at 1.
    EXPECT_EQ(social->InitCalls(), 1);
}

// Delivered events leave the store and the services' records stay small,
// while every event that is still to be delivered (refused, or held back by
// a restart) is kept and reaches the service exactly once.
TEST_F(Sender, SmallRecordsKeepEveryUndeliveredEventAndDeliverEachOnce)
{
    engine::AttributionSettings s;
    s.answerDelaySeconds = 0.3;
    s.refuseShare = 0.25;
    s.logLimitBytes = std::int64_t { 32 } * 1024; // half of it holds more than rememberIds records
    s.rememberIds = engine::kMinRememberIds;
    service->SetSettings(s);
    const int events = 200; // about twice the limit
    for (int i = 0; i < events; ++i) {
        AFTool::SaveAF("E" + std::to_string(i), { "Gold", std::string(80, '7') });
        nowMs += 10;
    }
    AddSender();
    // At no more than one send per second, 60 seconds cannot deliver all 200 events, so the
    // restart finds many still waiting.
    Run(60);
    // A restart halfway: the new service reads its record back from its end.
    int acceptedBefore = service->Accepted() - service->Duplicates();
    world.reset();
    AFTool::ForgetCache();
    world = std::make_unique<engine::World>();
    InstallService();
    // InstallService applies default settings, so the small limits must be set again.
    service->SetSettings(s);
    AddSender();
    // With a quarter of the sends refused, 200 events need about 267 sends, which fits into 60 +
    // 300 seconds.
    Run(300);
    EXPECT_TRUE(AFTool::FindAF().empty()) << "every event was delivered";
    // The total comes from the counters because the size-limited file may hold only the latest
    // events.
    EXPECT_EQ(acceptedBefore + service->Accepted() - service->Duplicates(), events);
    EXPECT_LE(std::filesystem::file_size(storage.Dir() + "/" + engine::OfflineAttributionService::kEventsFile),
        static_cast<std::uintmax_t>(s.logLimitBytes));
    std::vector<std::string> tail = Delivered();
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back(), "E" + std::to_string(events - 1)) << "in recording order to the last";
    EXPECT_EQ(std::set<std::string>(tail.begin(), tail.end()).size(), tail.size()) << "no event twice";
}

// While the storage is short of room the store takes no events (one
// warning); the save's room is kept. With room again, storing goes on.
TEST_F(Sender, TheStoreGivesWayToTheSaveWhenRoomIsShort)
{
    std::uint64_t freeBytes = std::uint64_t { 100 } * 1024;
    // The probe refers to the local freeBytes, so a later assignment changes its answer, and it
    // must be removed before the test returns.
    engine::SetFreeSpaceProbe([&] { return std::optional<std::uint64_t>(freeBytes); });
    engine::LogCapture log;
    Record({ "A" });
    EXPECT_FALSE(AFTool::SaveAF("B", { "Level", 3 }));
    EXPECT_FALSE(AFTool::SaveAF("C", { "Level", 3 }));
    EXPECT_TRUE(AFTool::FindAF().empty());
    EXPECT_EQ(log.Count("Analytics stops writing"), 1);
    EXPECT_EQ(log.Count("cannot store"), 0) << "no error per event";
    // 64 << 20 is 67,108,864 bytes, or 64 MiB.
    freeBytes = 64 << 20;
    EXPECT_TRUE(AFTool::SaveAF("D", { "Level", 3 }));
    engine::SetFreeSpaceProbe(nullptr);
    AddSender();
    Run(3);
    // Events turned away for lack of room are not kept in memory for later: A, B and C never
    // arrive.
    EXPECT_EQ(Delivered(), (std::vector<std::string> { "D" }));
}

} // namespace
