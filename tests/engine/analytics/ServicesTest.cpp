/*
 * Tests the offline attribution, product analytics and social services against a temporary storage
 * folder. Attribution answers later, from World::Step, with a status the game acts on: an accepted
 * event can be deleted, a refused one is kept. Product analytics records inside Track itself. Both
 * append one JSON line per recorded event to a file of their own, and a new service on the same
 * folder reads the event identifiers back from it, which is how the tests play a restart. The
 * later tests hold those files to a size limit and take the free disk space away.
 */
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/analytics/SocialService.h"
#include "engine/analytics/StorageRoom.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/engine/analytics/TempStorage.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

using namespace engine;

namespace {

// Parses line by line and throws on a damaged line, so using it also proves that the file holds
// whole records. A missing file gives an empty list.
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

// The storage folder and the world are declared before the service, so they exist when it is built
// and outlast it.
class AttributionTest : public ::testing::Test {
protected:
    TempStorage storage;
    World world;
    OfflineAttributionService service;
    std::vector<Answer> answers;

    void SetUp() override
    {
        service.SubscribeInAppResponse([this](Object* sender, const InAppResponse& r) {
            answers.push_back({ sender, r.statusCode });
        });
    }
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
    service.SendEvent("Login", { { "CreateTime", "17" } });
    EXPECT_TRUE(answers.empty()) << "never inside SendEvent";
    // Fast frames: the real-time wait is the longer one.
    for (int i = 0; i < 4; ++i)
        world.Step(0.1f, 0.1f);
    // Four steps are more than the 3 frames but make just 0.4 of the 0.5 seconds; the fifth step
    // brings the time up.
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
    // Two seconds are well past the half second, but two frames are one short of three.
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
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 8u);
    std::vector<int> statuses;
    for (auto& a : answers)
        statuses.push_back(a.status);
    // A share of 0.25 is applied by counting, not by chance: the fourth and the eighth event are
    // refused.
    EXPECT_EQ(statuses, (std::vector<int> { 200, 200, 200, 429, 200, 200, 200, 429 }));
    // 8 sent less 2 refused leaves 6 lines; a refused event must not be recorded, or its resend
    // could be taken for a duplicate.
    EXPECT_EQ(ReadLines(EventsFile()).size(), 6u);

    answers.clear();
    // Refuses the next two events whatever the share says; the third goes through again.
    service.RefuseNext(2);
    for (int i = 0; i < 3; ++i)
        service.SendEvent("F", {});
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].status, 429);
    EXPECT_EQ(answers[1].status, 429);
    EXPECT_EQ(answers[2].status, 200);
    // 6 + 1 accepted and 2 + 2 refused over both batches.
    EXPECT_EQ(service.Accepted(), 7);
    EXPECT_EQ(service.Refused(), 4);
}

TEST_F(AttributionTest, BeforeStartEventsAreRefused)
{
    // The SDK was not started, yet an answer still comes through a step, as a 503, so the sender
    // learns that the event was not taken.
    service.SendEvent("Early", {});
    world.Step(0.2f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 503);
}

TEST_F(AttributionTest, AnswerNamesALiveReceiverAndSkipsUnsubscribedHandlers)
{
    // The receiver named at InitSDK becomes the sender of the answers for as long as it lives.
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
    // After the receiver is destroyed the answer must carry null, not a dangling pointer. The
    // fixture's own handler is still subscribed and gets it; the count of the removed one stays at
    // 1.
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
    service.SendEvent("A", { { kEventIdKey, "d/1/1" } });
    service.SendEvent("A", { { kEventIdKey, "d/1/1" } }); // sent again before its deletion
    service.SendEvent("B", { { kEventIdKey, "d/1/2" } });
    world.Step(0.1f);
    ASSERT_EQ(answers.size(), 3u);
    for (auto& a : answers)
        EXPECT_EQ(a.status, 200) << "accepted, so the game deletes it";
    // Three answers of 200 but one duplicate: acceptance tells the sender to delete its copy,
    // while the record gets one line per identifier.
    EXPECT_EQ(service.Duplicates(), 1);
    // The next start: a new service reads its record back.
    OfflineAttributionService later;
    // InitSDK is not called here; StartSDK is enough for the record to be read and events
    // accepted.
    later.SetSettings(s);
    later.StartSDK();
    int status = 0;
    later.SubscribeInAppResponse([&](Object*, const InAppResponse& r) { status = r.statusCode; });
    later.SendEvent("B", { { kEventIdKey, "d/1/2" } });
    world.Step(0.1f);
    EXPECT_EQ(status, 200);
    // Each service counts its own duplicates, so B gives 1 here although its first sending went to
    // the other service.
    EXPECT_EQ(later.Duplicates(), 1);
    // Still the lines of A and B: the later run added none.
    EXPECT_EQ(ReadLines(EventsFile()).size(), 2u);
}

TEST(AttributionSettingsFile, ASuccessStatusAsTheRefusalIsAnError)
{
    TempStorage storage;
    // The stream is a temporary, closed at the end of the statement, so the text is written out
    // before the service is built and reads it.
    std::ofstream(storage.Dir() + "/" + kAnalyticsSettingsFile) << R"({"attribution": {"refuseStatus": 200}})";
    // In place before the service, whose constructor reads the settings and reports the bad field.
    LogCapture log;
    OfflineAttributionService service;
    // A refusal of 200 would look like an acceptance and make the game delete an event that was
    // not recorded, so the default 503 is used.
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
        // The scope ends the first run, so the next service starts from what is on disk.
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
    // Tracked holds this run's events alone: the lines read back supply identifiers, not copies.
    ASSERT_EQ(later.Tracked().size(), 1u);
    std::ifstream in(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // A, the cut line and B. B parses on its own, so a line break was put after the cut text
    // before B was written. ReadLines would throw on the middle line, hence the raw read.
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
    // The two good fields are applied around the bad one; a file is not refused as a whole for one
    // field.
    EXPECT_DOUBLE_EQ(service.Settings().refuseShare, 0.5);
    EXPECT_EQ(service.Settings().answerDelayFrames, 4);
    // Compared with a default-built settings object, so a changed default does not break the test.
    EXPECT_DOUBLE_EQ(service.Settings().answerDelaySeconds, AttributionSettings {}.answerDelaySeconds);
    EXPECT_EQ(log.Count("attribution.answerDelaySeconds"), 1);
    EXPECT_TRUE(log.Contains(kAnalyticsSettingsFile));

    std::ofstream(storage.Dir() + "/" + kAnalyticsSettingsFile) << "{ not json";
    log.Clear();
    service.ReloadSettings();
    // 0.0 instead of the earlier 0.5: a reload starts from the defaults, so an unreadable file
    // wipes earlier values.
    EXPECT_DOUBLE_EQ(service.Settings().refuseShare, 0.0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ProductAnalytics, TracksOnlyWhenStartedKeepsOrderAndItsIdentity)
{
    TempStorage storage;
    std::string firstId;
    {
        OfflineProductAnalytics product;
        // Tracking before the start throws at the caller, unlike attribution, which answers 503.
        EXPECT_THROW(product.Track("Early", nlohmann::ordered_json::object()), std::runtime_error);
        product.StartThinkingAnalytics();
        product.EnableAutoTrack(AutoTrackEvents::All);
        nlohmann::ordered_json props;
        props["Zeta"] = "1";
        props["Alpha"] = "2";
        product.Track("Login", props);
        // Auto-tracking adds an install and a start event ahead of Login.
        ASSERT_EQ(product.Tracked().size(), 3u);
        EXPECT_EQ(product.Tracked()[0].eventName, "ta_app_install");
        EXPECT_EQ(product.Tracked()[1].eventName, "ta_app_start");
        // Zeta stays ahead of Alpha because ordered_json keeps insertion order; plain json would
        // sort the keys.
        EXPECT_EQ(product.Tracked()[2].Properties().dump(), R"({"Zeta":"1","Alpha":"2"})");
        firstId = product.GetDistinctId();
        EXPECT_FALSE(firstId.empty());

        product.UserAdd({ { "coins", 2 } });
        product.UserAdd({ { "coins", 3 } });
        EXPECT_DOUBLE_EQ(product.UserProperties()["coins"].get<double>(), 5.0);
        product.SetFailTrack(true);
        EXPECT_THROW(product.Track("Broken", props), std::runtime_error);
    }
    OfflineProductAnalytics again;
    again.StartThinkingAnalytics();
    again.EnableAutoTrack(AutoTrackEvents::All);
    EXPECT_EQ(again.GetDistinctId(), firstId);
    ASSERT_EQ(again.Tracked().size(), 1u) << "installed once per storage";
    EXPECT_EQ(again.Tracked()[0].eventName, "ta_app_start");
    std::ifstream in(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    // Install, start and Login from the first run and start from the second. UserAdd and the
    // failed Track leave no line.
    EXPECT_EQ(lines, 4);
}

// The events file's line is the record of the whole event; the copies kept
// for inspection hold the newest events within both bounds.
TEST(ProductAnalytics, RecordsWholeLinesAndKeepsTheNewestEventsWithinTheirBounds)
{
    TempStorage storage;
    OfflineProductAnalytics product;
    product.StartThinkingAnalytics();
    product.Identify("d");
    nlohmann::ordered_json odd;
    odd["Quote\""] = "tab\t\xc3\xa9";
    product.Track("Odd \"one\"", odd);
    // Read while the service is alive, so the line must have reached the file when Track returns.
    std::ifstream in(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // Quotes and the tab are escaped, while the two bytes of the UTF-8 letter go out as they are.
    EXPECT_EQ(
        line, "{\"event\":\"Odd \\\"one\\\"\",\"distinctId\":\"d\",\"properties\":{\"Quote\\\"\":\"tab\\t\xc3\xa9\"}}");
    EXPECT_EQ(product.Tracked().back().Properties(), odd);

    struct Case {
        const char* name;
        std::size_t valueBytes;
        std::size_t events;
    };
    // The first row passes the count bound by 40, the second brings 200,000 bytes of padding, and
    // in the third each event alone is too large, so of its 3 events just the newest, with N = 3 -
    // 1 + 0 = 2, remains.
    for (const Case c : { Case { "small events: the count bound", 8, OfflineProductAnalytics::kKeepTracked + 40 },
             Case { "large events: the byte bound", 2000, 100 },
             Case { "one event past the byte bound is still kept", OfflineProductAnalytics::kKeepTrackedBytes + 10,
                 3 } }) {
        OfflineProductAnalytics p;
        p.StartThinkingAnalytics();
        for (std::size_t i = 0; i < c.events; ++i)
            p.Track("E", { { "N", std::to_string(i) }, { "Pad", std::string(c.valueBytes, 'x') } });
        const auto& kept = p.Tracked();
        ASSERT_FALSE(kept.empty()) << c.name;
        EXPECT_LE(kept.size(), OfflineProductAnalytics::kKeepTracked) << c.name;
        std::size_t bytes = 0;
        for (const auto& e : kept)
            bytes += e.propertiesText.size();
        EXPECT_TRUE(kept.size() == 1 || bytes <= OfflineProductAnalytics::kKeepTrackedBytes) << c.name;
        // The newest, in order, and as many as fit.
        for (std::size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(kept[k].Properties()["N"], std::to_string(c.events - kept.size() + k)) << c.name;
        // Estimates from the newest event how many fit under both bounds. For an event larger than
        // the byte bound the division gives 0, and max lifts it to 1. The check below allows one
        // event fewer than the estimate.
        std::size_t one = kept.back().propertiesText.size();
        std::size_t fit = std::max<std::size_t>(
            1, std::min(OfflineProductAnalytics::kKeepTracked, OfflineProductAnalytics::kKeepTrackedBytes / one));
        EXPECT_GE(kept.size() + 1, std::min(fit, c.events)) << c.name;
    }
}

TEST(Social, InitialisesOnce)
{
    OfflineSocialService social;
    EXPECT_FALSE(social.IsInitialized());
    bool done = false;
    // The callback runs before Init returns; no frame is stepped.
    social.Init([&] { done = true; });
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_TRUE(done);
}

// Both services' records under a small limit: what each service keeps on
// disk and in memory is bounded, and an event it recorded among its newest
// `rememberIds` is dropped when it arrives again, in the same run or after a
// restart that reads the record back from its end.
struct RecordCase {
    // Not just a label: the test compares it with product to choose the JSON section and the type
    // behind the pointer, so a renamed row needs those checks changed too.
    const char* name;
    const char* file;
    // Delivers one event with an identifier to a fresh or given service;
    // true when the service recorded it (not a duplicate).
    std::function<bool(std::shared_ptr<void>&, const std::string& id)> deliver;
};

// Half of it holds more than kMinRememberIds of the test's records.
constexpr std::int64_t kRecordLimit = std::int64_t { 32 } * 1024;

// A shared_ptr<void> made from a typed one keeps the right deleter, so the service is destroyed as
// its real type although the pointer hides it.
std::shared_ptr<void> MakeAttribution()
{
    auto s = std::make_shared<OfflineAttributionService>();
    AttributionSettings settings;
    settings.answerDelaySeconds = 0;
    settings.logLimitBytes = kRecordLimit;
    settings.rememberIds = kMinRememberIds;
    s->SetSettings(settings);
    s->StartSDK();
    return s;
}

TEST(ServiceRecords, StayWithinTheirLimitAndDropEveryRecentEventSentAgainAlsoAfterARestart)
{
    TempStorage storage;
    World world;
    // An empty holder stands for a new run: the first delivery builds the service and later ones
    // reuse it. The cast must match the type built here, since shared_ptr<void> checks nothing.
    auto attributionDeliver = [&world](std::shared_ptr<void>& holder, const std::string& id) {
        if (!holder)
            holder = MakeAttribution();
        auto& s = *static_cast<OfflineAttributionService*>(holder.get());
        int before = s.Duplicates();
        s.SendEvent("Level", { { kEventIdKey, id }, { "Gold", std::string(60, '9') } });
        // Lets the answer arrive before the counter is read again.
        world.Step(0.1f);
        return s.Duplicates() == before;
    };
    auto productDeliver = [](std::shared_ptr<void>& holder, const std::string& id) {
        if (!holder) {
            auto p = std::make_shared<OfflineProductAnalytics>();
            ProductSettings settings;
            settings.logLimitBytes = kRecordLimit;
            settings.rememberIds = kMinRememberIds;
            p->SetSettings(settings);
            p->StartThinkingAnalytics();
            holder = p;
        }
        auto& p = *static_cast<OfflineProductAnalytics*>(holder.get());
        int before = p.Duplicates();
        nlohmann::ordered_json props;
        props[kEventIdKey] = id;
        props["Gold"] = std::string(60, '9');
        p.Track("Level", props);
        return p.Duplicates() == before;
    };
    const RecordCase cases[] = {
        { "attribution", OfflineAttributionService::kEventsFile, attributionDeliver },
        { "product", OfflineProductAnalytics::kEventsFile, productDeliver },
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = storage.Dir() + "/" + c.file;
        const int events = 600; // about three limits' worth
        // Starting at 1000 keeps the number at four digits, from 1000 to 1600, so the identifiers
        // are equally long.
        auto id = [](int i) { return "2026-12-23/1/" + std::to_string(1000 + i); };
        {
            std::shared_ptr<void> service;
            for (int i = 0; i < events; ++i) {
                ASSERT_TRUE(c.deliver(service, id(i))) << i;
                // The limit is checked after each event, not just at the end, so a file that
                // overshoots and is cut later would fail.
                ASSERT_LE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(kRecordLimit)) << i;
            }
            // The newest ones again, as after a kill before the game deleted them.
            for (int i = events - kMinRememberIds; i < events; ++i)
                EXPECT_FALSE(c.deliver(service, id(i))) << i;
        }
        // Whole lines only, ending with the newest event.
        std::vector<nlohmann::json> lines = ReadLines(file);
        // The cuts must leave at least as many lines as identifiers to remember, or a restart
        // could not recognise them.
        ASSERT_GE(lines.size(), static_cast<size_t>(kMinRememberIds));
        const char* section = std::string(c.name) == "product" ? "properties" : "values";
        // The resent events were dropped, so the last line still belongs to event 599.
        EXPECT_EQ(lines.back()[section][kEventIdKey], id(events - 1));
        // A restart reads the newest identifiers back and still drops them.
        std::shared_ptr<void> later;
        // The holder is empty, so the first delivery starts a new service that reads the file
        // back.
        for (int i = events - kMinRememberIds; i < events; ++i)
            EXPECT_FALSE(c.deliver(later, id(i))) << i;
        EXPECT_TRUE(c.deliver(later, id(events)));
        if (std::string(c.name) == "product")
            EXPECT_LE(static_cast<OfflineProductAnalytics*>(later.get())->RememberedIds(),
                static_cast<size_t>(kMinRememberIds));
        else
            EXPECT_LE(static_cast<OfflineAttributionService*>(later.get())->RememberedIds(),
                static_cast<size_t>(kMinRememberIds));
        std::filesystem::remove(file);
    }
}

TEST(ServiceRecords, IdentifiersAreReadFromTheEndOfALargeRecord)
{
    TempStorage storage;
    {
        // An old record far larger than any limit: a long damaged stretch
        // without line breaks, then whole lines.
        std::ofstream out(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile, std::ios::binary);
        // 3 << 20 is 3 MiB without a line break; the reader must not take it for a record.
        out << std::string(3 << 20, 'x') << "\n";
        for (int i = 0; i < 5000; ++i)
            out << R"({"event":"E","distinctId":"d","properties":{"EventId":"d/1/)" << i << R"("}})"
                << "\n";
        out << R"({"event":"E","pro)"; // cut short by a kill
    }
    // The cut line at the end does not count, so the newest three are 4997 to 4999, given oldest
    // first.
    std::vector<std::string> ids = ReadRecordedEventIds(OfflineProductAnalytics::kEventsFile, "properties", 3);
    EXPECT_EQ(ids, (std::vector<std::string> { "d/1/4997", "d/1/4998", "d/1/4999" }));
    // Asking for more than there is gives the 5000 whole records; the damaged stretch adds none.
    EXPECT_EQ(ReadRecordedEventIds(OfflineProductAnalytics::kEventsFile, "properties", 100000).size(), 5000u);
    // The next record cuts the old one down to its newest lines.
    OfflineProductAnalytics product;
    product.StartThinkingAnalytics();
    nlohmann::ordered_json props;
    props[kEventIdKey] = "d/1/4999";
    product.Track("E", props);
    EXPECT_EQ(product.Duplicates(), 1);
    // 4999 was known from the old record and counted as a duplicate; 5000 is new, and recording it
    // brings the file under the limit.
    props[kEventIdKey] = "d/1/5000";
    product.Track("E", props);
    EXPECT_LE(std::filesystem::file_size(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile),
        static_cast<std::uintmax_t>(kDefaultLogLimitBytes));
    EXPECT_EQ(ReadRecordedEventIds(OfflineProductAnalytics::kEventsFile, "properties", 1),
        std::vector<std::string> { "d/1/5000" });
}

TEST(ServiceRecords, GiveWayToTheSaveWithOneWarningAndResumeWhenThereIsRoom)
{
    TempStorage storage;
    World world;
    std::uint64_t freeBytes = std::uint64_t { 64 } * 1024;
    // The probe reads the local variable by reference, so a later assignment changes what the
    // services see. The last line of the test resets it, as it would otherwise outlast freeBytes.
    SetFreeSpaceProbe([&] { return std::optional<std::uint64_t>(freeBytes); });
    LogCapture log;
    OfflineProductAnalytics product;
    product.StartThinkingAnalytics();
    OfflineAttributionService attribution;
    AttributionSettings s;
    s.answerDelaySeconds = 0;
    attribution.SetSettings(s);
    attribution.StartSDK();
    std::vector<int> statuses;
    attribution.SubscribeInAppResponse([&](Object*, const InAppResponse& r) { statuses.push_back(r.statusCode); });
    for (int i = 0; i < 3; ++i) {
        nlohmann::ordered_json props;
        props[kEventIdKey] = "d/1/" + std::to_string(i);
        EXPECT_NO_THROW(product.Track("E", props));
        attribution.SendEvent("E", { { kEventIdKey, "d/1/" + std::to_string(i) } });
        world.Step(0.1f);
    }
    // Track swallows the lack of room and counts the loss, while attribution reports it as 500.
    EXPECT_EQ(product.Dropped(), 3);
    EXPECT_EQ(statuses, (std::vector<int> { 500, 500, 500 })) << "refused, so the game keeps the event";
    EXPECT_FALSE(std::filesystem::exists(storage.Dir() + "/" + OfflineProductAnalytics::kEventsFile));
    EXPECT_FALSE(std::filesystem::exists(storage.Dir() + "/" + OfflineAttributionService::kEventsFile));
    // Six failed writes by two services share one warning, and nothing else is logged.
    EXPECT_EQ(log.Count("Analytics stops writing"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);

    freeBytes = 64 << 20;
    // This identifier was refused before and so not remembered; it now counts as new and gets the
    // first line.
    attribution.SendEvent("E", { { kEventIdKey, "d/1/0" } });
    world.Step(0.1f);
    EXPECT_EQ(statuses.back(), 200);
    EXPECT_EQ(ReadLines(storage.Dir() + "/" + OfflineAttributionService::kEventsFile).size(), 1u);
    SetFreeSpaceProbe(nullptr);
}

} // namespace
