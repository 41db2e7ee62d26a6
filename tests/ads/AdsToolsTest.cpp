/*
 * Checks the chain from a placement request in AdsTools through the ad service to its visible
 * results: the action run, the notice, the counters in AdsData.json and the reported events. The
 * two kinds differ in failure: a rewarded video that cannot be shown withholds the action and
 * raises the notice, while an interstitial runs its action anyway, and neither is counted. Answers
 * of shown ads arrive with later frames, so the tests step some before they look at results.
 */
#include "ads/AdsTools.h"

#include "AdsFixture.h"
#include "ads/AdsData.h"
#include "base/SaveNotice.h"
#include "engine/core/Node.h"
#include "tests/base/SaveNoticeRecorder.h"
#include "ui/popups/ISTip.h"

using engine::ads::MobileAds;

namespace {

using Events = std::vector<std::string>;

struct AdsToolsTest : AdsFixture {
    ISTip* tip = nullptr;
    AdsToolsTest() { tip = world->CreateNode("ISTip")->AddComponent<ISTip>(); }
    bool NoticeShown() const { return tip->GetNode()->ActiveSelf(); }
    // Plays one rewarded placement to its answer; returns whether the action ran.
    bool WatchVideo()
    {
        bool ran = false;
        AdsTools::ShowRewardedVideo([&] { ran = true; });
        // A refused or failed request puts no ad on screen, so there is nothing to watch. The
        // three frames after it let a queued answer come in before the flag is read.
        if (MobileAds::IsFullScreenShowing())
            WatchAndClose();
        Frames(3);
        return ran;
    }
    // Needs an interstitial already loaded, see ReadyInterstitial. Unlike a video it can be closed
    // at once. The action writes to the caller's flag, which must live until the answer has come.
    void WatchInterstitial(bool& ran)
    {
        AdsTools::ShowInterstitial([&] { ran = true; });
        EXPECT_TRUE(MobileAds::PressClose());
        Frames(3);
    }
    void ReadyInterstitial()
    {
        // The first request comes only after more than 10 s without one, 41 frames of 0.25 s,
        // which fits the default limit of 200 frames.
        FramesUntil([&] { return ads->interstitialUnit->cacheInterstitialAd != nullptr; });
    }
};

TEST_F(AdsToolsTest, FirstVideoWithoutAFileWritesZeroAndOne)
{
    StartService();
    LoadTwoVideos();
    EXPECT_TRUE(WatchVideo());
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(ReadCounters(), R"({"sumInterstitialCount":0,"sumRewardCount":1})");
    EXPECT_EQ(AdEvents(), (Events { "ShowReward:True", "af_AdRewardAD", "af_AdRewardAD_1" }));
    EXPECT_EQ(log.Count("ShowReward:True"), 1);
    EXPECT_EQ(log.LastStartingWith("上传激励记录:"), "上传激励记录:1");
}

TEST_F(AdsToolsTest, RewardActionRunsFirstThenCountThenReports)
{
    StartService();
    LoadTwoVideos();
    std::vector<std::string> seenInAction;
    // -1 tells an action that never ran from one that saw a count of 0.
    int countInAction = -1;
    AdsTools::ShowRewardedVideo([&] {
        countInAction = AdsData::sumRewardCount();
        seenInAction = AdEvents();
    });
    WatchAndClose();
    Frames(3);
    EXPECT_EQ(countInAction, 0);
    EXPECT_TRUE(seenInAction.empty());
    EXPECT_EQ(AdsData::sumRewardCount(), 1);
    EXPECT_EQ(AdEvents(), (Events { "ShowReward:True", "af_AdRewardAD", "af_AdRewardAD_1" }));
}

TEST_F(AdsToolsTest, MalformedFileIsReportedAndOverwrittenAtTheNextCount)
{
    // The closing brace is missing, so the text fails as a whole, not just for the wrong type of
    // its member.
    ASSERT_TRUE(engine::WriteFileAtomic(dir + "/AdsData.json", R"({"sumRewardCount": "many")"));
    StartService();
    LoadTwoVideos();
    EXPECT_EQ(AdsData::sumRewardCount(), 0);
    EXPECT_EQ(log.Count("解析玩家数据错误,重置广告数据：", true), 1);
    EXPECT_EQ(log.Count("AdsData.json", true), 1) << "the error names the file";
    EXPECT_NE(ReadCounters(), R"({"sumInterstitialCount":0,"sumRewardCount":1})") << "not rewritten before a count";
    EXPECT_TRUE(WatchVideo());
    EXPECT_EQ(ReadCounters(), R"({"sumInterstitialCount":0,"sumRewardCount":1})");
}

TEST_F(AdsToolsTest, CounterFilesThatLoad)
{
    struct Case {
        const char* text;
        int interstitials, rewards;
        bool fileError; // the whole file is refused
        const char* member; // a member refused on its own, or ""
    };
    // A member is refused alone when it is a fraction, beyond int, negative or a string; it then
    // reads 0 while its sibling keeps its value, as 1.5 and 9 give 0 and 9. Whole numbers written
    // as 1.0 or 2e0 are accepted. A null or an object without members gives zeros with no error.
    const Case cases[] = {
        { R"({"sumInterstitialCount":4,"sumRewardCount":9})", 4, 9, false, "" },
        { "null", 0, 0, false, "" },
        { "{}", 0, 0, false, "" },
        { R"({"sumInterstitialCount":1.0,"sumRewardCount":2e0})", 1, 2, false, "" },
        { "[3]", 0, 0, true, "" },
        { "", 0, 0, true, "" },
        { R"({"sumInterstitialCount":1.5,"sumRewardCount":9})", 0, 9, false, "sumInterstitialCount" },
        { R"({"sumInterstitialCount":99999999999,"sumRewardCount":9})", 0, 9, false, "sumInterstitialCount" },
        { R"({"sumInterstitialCount":4,"sumRewardCount":-2})", 4, 0, false, "sumRewardCount" },
        { R"({"sumInterstitialCount":4,"sumRewardCount":-1e300})", 4, 0, false, "sumRewardCount" },
        { R"({"sumInterstitialCount":"4","sumRewardCount":9})", 0, 9, false, "sumInterstitialCount" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops the counts of the previous case, or the new file would not be read.
        AdsData::ResetForTests();
        ASSERT_TRUE(engine::WriteFileAtomic(dir + "/AdsData.json", c.text));
        // The log keeps the lines of earlier cases, and several cases refuse the same member, so
        // only the increase is compared.
        int before = log.Count("解析玩家数据错误", true);
        int memberBefore = *c.member ? log.Count(std::string("AdsData.json': member '") + c.member + "'", true) : 0;
        EXPECT_EQ(AdsData::sumInterstitialCount(), c.interstitials);
        EXPECT_EQ(AdsData::sumRewardCount(), c.rewards);
        EXPECT_EQ(log.Count("解析玩家数据错误", true) - before, c.fileError ? 1 : 0);
        if (*c.member) {
            EXPECT_EQ(log.Count(std::string("AdsData.json': member '") + c.member + "'", true) - memberBefore, 1);
        }
    }
}

TEST_F(AdsToolsTest, VideoBeforeInitialisationShowsTheNoticeAndCountsNothing)
{
    auto s = MobileAds::Settings();
    // A start that takes 60 s cannot finish in the single frame below, so the request meets a
    // service that is not ready.
    s.initLatencyMs = 60000;
    MobileAds::ApplySettings(s);
    CreateService();
    Frame();
    bool ran = false;
    ASSERT_FALSE(NoticeShown());
    AdsTools::ShowRewardedVideo([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(AdsData::sumRewardCount(), 0);
    EXPECT_EQ(AdEvents(), Events { "ShowReward:False" });
    EXPECT_EQ(log.Count("ShowReward:False"), 1);
    // Reading the zero above must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/AdsData.json"));
}

TEST_F(AdsToolsTest, InterstitialWithNoneLoadedRunsTheActionInTheSameFrame)
{
    StartService();
    ASSERT_EQ(ads->interstitialUnit->cacheInterstitialAd, nullptr);
    bool ran = false;
    AdsTools::ShowInterstitial([&] { ran = true; });
    EXPECT_TRUE(ran) << "no frame in between";
    EXPECT_EQ(AdEvents(), Events { "ShowInterstitial:False" });
    EXPECT_EQ(AdsData::sumInterstitialCount(), 0);
    EXPECT_EQ(log.Count("ShowInterstitial:False"), 1);
    AdsTools::ShowInterstitial(nullptr); // the action may be empty
    EXPECT_EQ(AdEvents().size(), 2u);
}

TEST_F(AdsToolsTest, CountsAfterThreeVideosAndOneInterstitial)
{
    StartService();
    for (int i = 0; i < 3; ++i) {
        // Each video takes one from the cache, so wait until it is full again.
        LoadTwoVideos();
        EXPECT_TRUE(WatchVideo()) << i;
    }
    ReadyInterstitial();
    bool ran = false;
    WatchInterstitial(ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ReadCounters(), R"({"sumInterstitialCount":1,"sumRewardCount":3})");
    EXPECT_EQ(log.LastStartingWith("上传激励记录:"), "上传激励记录:3");
    EXPECT_EQ(log.LastStartingWith("上传插屏记录:"), "上传插屏记录:1");
    Events events = AdEvents();
    Events tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (Events { "ShowInterstitial:True", "af_InsertionADs", "af_InsertionADs_1" }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "af_AdRewardAD_3"), 1);
}

TEST_F(AdsToolsTest, FailedVideoRunsNoActionAndCountsNothing)
{
    StartService();
    LoadTwoVideos();
    // Set after loading, so that the loaded video fails at the moment it is shown.
    MobileAds::SetShowFailureRate(1);
    EXPECT_FALSE(WatchVideo());
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(AdsData::sumRewardCount(), 0);
    EXPECT_EQ(AdEvents(), Events { "ShowReward:False" });
}

TEST_F(AdsToolsTest, SeveralPlacementsInFlightEachGetTheirAnswer)
{
    StartService();
    LoadTwoVideos();
    ReadyInterstitial();
    int rewards = 0;
    bool plain = false;
    AdsTools::ShowRewardedVideo([&] { ++rewards; });
    AdsTools::ShowInterstitial([&] { plain = true; }); // another ad is on screen: fails to show
    WatchAndClose();
    Frames(4);
    EXPECT_EQ(rewards, 1);
    // The failed interstitial still runs its action but adds nothing to the counter.
    EXPECT_TRUE(plain);
    EXPECT_EQ(AdsData::sumInterstitialCount(), 0);
    EXPECT_EQ(AdsData::sumRewardCount(), 1);
}

TEST_F(AdsToolsTest, FailedCounterWriteCompletesThePlacementAndRetriesAtTheNextCount)
{
    SaveNoticeRecorder saveNotices;
    std::vector<std::string>& notices = saveNotices.shown;
    StartService();
    LoadTwoVideos();
    // A folder where the file should be: the write cannot replace it.
    std::filesystem::create_directories(dir + "/AdsData.json/blocked");
    EXPECT_TRUE(WatchVideo());
    EXPECT_EQ(log.Count("Ad counter file '" + dir + "/AdsData.json' cannot be written", true), 1);
    // The count survives in memory though nothing was written, which lets the later write catch
    // up.
    EXPECT_EQ(AdsData::sumRewardCount(), 1);
    EXPECT_EQ(AdEvents(), (Events { "ShowReward:True", "af_AdRewardAD", "af_AdRewardAD_1" }))
        << "the reports after the count are made";
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind(SaveNotice::Text, 0), 0u);

    std::filesystem::remove_all(dir + "/AdsData.json");
    ReadyInterstitial();
    bool ran = false;
    WatchInterstitial(ran);
    // One write stores both counters, so the reward count missed before is now on disk too.
    EXPECT_EQ(ReadCounters(), R"({"sumInterstitialCount":1,"sumRewardCount":1})");
    // The fixture does not reset this notice, so the test does it for those that follow.
    SaveNotice::ResetForTests();
}

TEST_F(AdsToolsTest, WithoutTheServiceRewardedFailsAndInterstitialRunsTheAction)
{
    // No service is created here: ads stays null and both requests are answered within the call.
    bool rewarded = false, plain = false;
    AdsTools::ShowRewardedVideo([&] { rewarded = true; });
    AdsTools::ShowInterstitial([&] { plain = true; });
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(plain);
    EXPECT_EQ(AdEvents(), (Events { "ShowReward:False", "ShowInterstitial:False" }));
}

} // namespace
