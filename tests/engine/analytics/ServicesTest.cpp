/*
 * Tests the offline analytics services, which keep their events as one JSON object per line in
 * temporary storage. The attribution service queues an answer for each event and delivers it while
 * the world is stepped, so those tests send, step and then look at the collected answers. Product
 * analytics records at once and throws when it cannot. Both recognise an event by its id, even in
 * a later run, which is imitated by a second service object on the same storage. The storage has
 * to exist before a service is built, because settings are read during construction.
 */
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/analytics/SocialService.h"
#include "tests/engine/analytics/TempStorage.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// A missing file gives an empty list, while a line that is not whole JSON throws and so fails the
// test that reads it.
std::vector<nlohmann::json> ReadLines(const std::string& file)
{
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

struct Answer {
    Object* sender;
    int status;
};

class AttributionTest : public ::testing::Test {
protected:
    // Declared first, so the storage is ready before the service is built and is removed after the
    // service is gone.
    TempStorage storage;
    World world;
    OfflineAttributionService service;
    std::vector<Answer> answers;

    void SetUp() override
    {
        // Subscribed before the SDK starts, so answers to events sent too early are collected as
        // well.
        service.SubscribeInAppResponse(
            [this](Object* sender, const InAppResponse& r) { answers.push_back({sender, r.statusCode}); });
    }
    // The settings go in before the start, and the null receiver means that answers name no
    // sender.
    void Start(AttributionSettings s)
    {
        service.SetSettings(s);
        service.InitSDK("key", "app", nullptr);
        service.StartSDK();
    }
    std::string EventsFile() const { return storage.Dir() + "/" + OfflineAttributionService::kEventsFile; }
};

TEST_F(AttributionTest, AnswersOnTheMainThreadAfterBothFramesAndRealSecondsAndAppendsTheEvent)
{
    AttributionSettings s;
    s.answerDelaySeconds = 0.5;
    s.answerDelayFrames = 3;
    Start(s);
    service.SendEvent("Login", {{"CreateTime", "17"}});
    EXPECT_TRUE(answers.empty()) << "never inside SendEvent";
    // Fast frames: the real-time wait is the longer one.
    for (int i = 0; i < 4; ++i)
        world.Step(0.1f, 0.1f);
    // Four steps satisfy the 3 frames but give only 0.4 of the 0.5 seconds; the fifth step
    // completes the wait.
    EXPECT_TRUE(answers.empty());
    world.Step(0.1f, 0.1f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(service.Pending(), 0);
    auto lines = ReadLines(EventsFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "Login");
    EXPECT_EQ(lines[0]["values"]["CreateTime"], "17");
    EXPECT_EQ(lines[0]["appId"], "app");

    // Slow frames: the frame wait is the longer one.
    service.SendEvent("Second", {});
    world.Step(1.0f, 1.0f);
    world.Step(1.0f, 1.0f);
    // One second already covers the time, but two steps are short of 3 frames, so the second
    // answer comes with the third step.
    EXPECT_EQ(answers.size(), 1u);
    world.Step(1.0f, 1.0f);
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(AttributionTest, RefusalsFollowTheShareAndRefuseNextAndAreNotAppended)
{
    AttributionSettings s;
    s.answerDelaySeconds = 0;
    s.refuseShare = 0.25;
    s.refuseStatus = 429;
    Start(s);
    for (int i = 0; i < 8; ++i)
        service.SendEvent(std::string("E").append(std::to_string(i)), {});
    // With no delay in seconds, a single step answers all eight events, in the order they were
    // sent.
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 8u);
    std::vector<int> statuses;
    for (auto& a : answers)
        statuses.push_back(a.status);
    // The share is counted and not drawn at random: at 0.25, every fourth event is refused, here
    // E3 and E7.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 200, 200, 200, 429}));
    EXPECT_EQ(ReadLines(EventsFile()).size(), 6u);

    answers.clear();
    // The next two events are refused whatever the share says, and the third is accepted again.
    service.RefuseNext(2);
    for (int i = 0; i < 3; ++i)
        service.SendEvent("F", {});
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].status, 429);
    EXPECT_EQ(answers[1].status, 429);
    EXPECT_EQ(answers[2].status, 200);
    // 6 of the first eight and 1 of the last three were accepted; 2 and 2 were refused.
    EXPECT_EQ(service.Accepted(), 7);
    EXPECT_EQ(service.Refused(), 4);
}

// An event sent before the start is neither lost in silence nor kept for later: it gets an answer
// with status 503, so the sender knows to try again.
TEST_F(AttributionTest, BeforeStartEventsAreRefused)
{
    service.SendEvent("Early", {});
    world.Step(0.2f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 503);
}

TEST_F(AttributionTest, AnswerNamesALiveReceiverAndSkipsUnsubscribedHandlers)
{
    Node* node = world.CreateNode("Receiver");
    AttributionSettings s;
    s.answerDelaySeconds = 0;
    service.SetSettings(s);
    service.InitSDK("key", "app", node);
    service.StartSDK();
    int extra = 0;
    int handle = service.SubscribeInAppResponse([&](Object*, const InAppResponse&) { ++extra; });
    service.SendEvent("A", {});
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].sender, node);
    EXPECT_EQ(extra, 1);

    service.UnsubscribeInAppResponse(handle);
    // The receiver dies while the service still refers to it. The next answer must carry null
    // instead of a dangling pointer.
    world.DestroyImmediate(node);
    service.SendEvent("B", {});
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].sender, nullptr);
    EXPECT_EQ(extra, 1);
}

TEST_F(AttributionTest, AnEventAcceptedBeforeIsAcceptedAgainWithoutASecondRecordAlsoInALaterRun)
{
    AttributionSettings s;
    s.answerDelaySeconds = 0;
    Start(s);
    service.SendEvent("A", {{kEventIdKey, "d/1/1"}});
    service.SendEvent("A", {{kEventIdKey, "d/1/1"}}); // sent again before its deletion
    service.SendEvent("B", {{kEventIdKey, "d/1/2"}});
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 3u);
    for (auto& a : answers)
        EXPECT_EQ(a.status, 200) << "accepted, so the game deletes it";
    // Three events were accepted but two ids recorded. A repeat still gets 200, since a refusal
    // would make the game send it again and again.
    EXPECT_EQ(service.Duplicates(), 1);
    // The next start: a new service reads its record back.
    OfflineAttributionService later;
    later.SetSettings(s);
    later.StartSDK();
    int status = 0;
    later.SubscribeInAppResponse([&](Object*, const InAppResponse& r) { status = r.statusCode; });
    // This id was recorded by the first service, so finding it here proves that the record was
    // read from the file.
    later.SendEvent("B", {{kEventIdKey, "d/1/2"}});
    world.Step(0.1f);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(later.Duplicates(), 1);
    EXPECT_EQ(ReadLines(EventsFile()).size(), 2u);
}

TEST(AttributionSettingsFile, ASuccessStatusAsTheRefusalIsAnError)
{
    TempStorage storage;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // service reads it.
    std::ofstream(storage.Dir() + "/" + kAnalyticsSettingsFile) << R"({"attribution": {"refuseStatus": 200}})";
    // Has to exist before the service, whose constructor reports the bad setting.
    LogCapture log;
    OfflineAttributionService service;
    // A refusal with status 200 would look like an acceptance to the game, so the value is
    // rejected and the default stays.
    EXPECT_EQ(service.Settings().refuseStatus, 503);
    EXPECT_EQ(log.Count("attribution.refuseStatus"), 1);
    EXPECT_TRUE(log.Contains(kAnalyticsSettingsFile));
}

TEST(ProductAnalytics, DropsAnEventItHasRecordedBeforeAlsoInALaterRun)
{
    TempStorage storage;
    nlohmann::ordered_json props;
    props[kEventIdKey] = "d/1/1";
    {
        OfflineProductAnalytics product;
        product.StartThinkingAnalytics();
        product.Track("A", props);
        product.Track("A", props);
        EXPECT_EQ(product.Tracked().size(), 1u);
        EXPECT_EQ(product.Duplicates(), 1);
    }
    // A line cut short by a kill is no record and does not spoil the next one.
    std::ofstream(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile, std::ios::app) << R"({"event":"X","pro)";
    OfflineProductAnalytics later;
    later.StartThinkingAnalytics();
    later.Track("A", props);
    props[kEventIdKey] = "d/1/2";
    later.Track("B", props);
    EXPECT_EQ(later.Duplicates(), 1);
    // Tracked lists this run's events alone: the repeated A is dropped and B remains.
    ASSERT_EQ(later.Tracked().size(), 1u);
    std::ifstream in(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The lines are A, the cut-off text and B. B has a line of its own, so the service ended the
    // broken line before writing. The lines are read raw here because parsing the second would
    // throw.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "B");
}

TEST(AttributionSettingsFile, IsReadAndBadFieldsAreReportedWithDefaultsKept)
{
    TempStorage storage;
    std::ofstream(storage.Dir() + "/" + kAnalyticsSettingsFile)
        << R"({"attribution": {"refuseShare": 0.5, "answerDelaySeconds": "soon", "answerDelayFrames": 4}})";
    LogCapture log;
    OfflineAttributionService service;
    EXPECT_DOUBLE_EQ(service.Settings().refuseShare, 0.5);
    EXPECT_EQ(service.Settings().answerDelayFrames, 4);
    // One bad field costs only itself: the share and the frame count from the same file are still
    // taken over.
    EXPECT_DOUBLE_EQ(service.Settings().answerDelaySeconds, AttributionSettings{}.answerDelaySeconds);
    EXPECT_EQ(log.Count("attribution.answerDelaySeconds"), 1);
    EXPECT_TRUE(log.Contains(kAnalyticsSettingsFile));

    std::ofstream(storage.Dir() + "/" + kAnalyticsSettingsFile) << "{ not json";
    log.Clear();
    service.ReloadSettings();
    // A reload from an unreadable file goes back to the default of 0 and does not keep the 0.5
    // read before.
    EXPECT_DOUBLE_EQ(service.Settings().refuseShare, 0.0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ProductAnalytics, TracksOnlyWhenStartedKeepsOrderAndItsIdentity)
{
    TempStorage storage;
    std::string firstId;
    {
        OfflineProductAnalytics product;
        // Tracking before the start is a caller's mistake and throws; the event leaves no line in
        // the file.
        EXPECT_THROW(product.Track("Early", nlohmann::ordered_json::object()), std::runtime_error);
        product.StartThinkingAnalytics();
        product.EnableAutoTrack(AutoTrackEvents::All);
        nlohmann::ordered_json props;
        // Zeta comes before Alpha on purpose: a container that sorts its keys would swap them and
        // fail the comparison below.
        props["Zeta"] = "1";
        props["Alpha"] = "2";
        product.Track("Login", props);
        // Switching on auto-tracking adds the install and start events by itself, ahead of Login.
        ASSERT_EQ(product.Tracked().size(), 3u);
        EXPECT_EQ(product.Tracked()[0].eventName, "ta_app_install");
        EXPECT_EQ(product.Tracked()[1].eventName, "ta_app_start");
        EXPECT_EQ(product.Tracked()[2].properties.dump(), R"({"Zeta":"1","Alpha":"2"})");
        firstId = product.GetDistinctId();
        EXPECT_FALSE(firstId.empty());

        product.UserAdd({{"coins", 2}});
        product.UserAdd({{"coins", 3}});
        // UserAdd sums into the stored property: 2 and 3 make 5, where plain setting would leave
        // 3.
        EXPECT_DOUBLE_EQ(product.UserProperties()["coins"].get<double>(), 5.0);
        product.SetFailTrack(true);
        EXPECT_THROW(product.Track("Broken", props), std::runtime_error);
    }
    OfflineProductAnalytics again;
    again.StartThinkingAnalytics();
    again.EnableAutoTrack(AutoTrackEvents::All);
    // The identity is kept in storage, so a second run must find the same one and not make a new
    // one.
    EXPECT_EQ(again.GetDistinctId(), firstId);
    ASSERT_EQ(again.Tracked().size(), 1u) << "installed once per storage";
    EXPECT_EQ(again.Tracked()[0].eventName, "ta_app_start");
    std::ifstream in(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    // Install, start and Login come from the first run and one start from the second. The two
    // failed events and the user properties add no lines here.
    EXPECT_EQ(lines, 4);
}

TEST(Social, InitialisesOnce)
{
    OfflineSocialService social;
    EXPECT_FALSE(social.IsInitialized());
    bool done = false;
    // The callback has to run before Init returns: it writes to a local variable, and the checks
    // follow without any stepping.
    social.Init([&] { done = true; });
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_TRUE(done);
}

} // namespace
