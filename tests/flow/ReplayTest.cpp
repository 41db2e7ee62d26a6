// Watching the last battle again from the reward page, and sharing its code:
// the replay is the live battle frame for frame (and the battle sandbox's
// battle of the same code), pays nothing, writes nothing and records nothing.
#include "../battle/BattleTestSupport.h"
#include "GameFixture.h"
#include "app/HostOptions.h"
#include "app/WindowLoop.h"
#include "battle/BattleCode.h"
#include "battle/BattleRunner.h"
#include "economy/ConfigManager.h"
#include "engine/core/Clipboard.h"
#include "flow/BattleReplay.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/ReplayControls.h"
#include "ui/pages/RewardPage.h"

#include <cstdlib>
#include <map>

namespace {

using gamefixture::Save;

// Every file of a folder (below it too) with its bytes.
std::map<std::string, std::string> Files(const std::string& dir)
{
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return out;
}

// The battle sandbox's battle of a code.
BattleResult SandboxBattle(const std::string& code)
{
    std::string error;
    std::optional<BattleCode> decoded = BattleCode::Decode(code, error);
    EXPECT_TRUE(decoded) << error;
    if (!decoded)
        return {};
    BattleRunner runner;
    BattleSetup s;
    s.playerFormation = decoded->FormationText(true);
    s.enemyFormation = decoded->FormationText(false);
    s.scene = ConfigManager::GetLevelConfig(decoded->level).Scene;
    s.seed = decoded->seed;
    EXPECT_TRUE(runner.Setup(s, error)) << error;
    return runner.Run();
}

class Replay : public GameFixture {
protected:
    RewardPage* Reward() { return RewardPage::I(); }
    ReplayControls* Controls() { return Reward() ? Reward()->GetNode()->GetComponent<ReplayControls>() : nullptr; }
    bool RewardShown() { return Reward() && !Reward()->GetNode()->IsDestroyed() && Reward()->GetNode()->ActiveSelf(); }

    // Level 3 with a mixed army, one ranged unit bought in the prepare phase
    // (so the team's order is not the cells' order), fought to the reward
    // page, plain collect button and replay controls shown.
    void FightToTheRewardPage()
    {
        std::vector<int> cells(15, 0);
        cells[11] = 1004;
        cells[12] = 1005;
        cells[13] = 1004;
        WriteSave(Save(3, "100000000", cells));
        Start();
        Frames(60 * 11); // the ad service loads its first interstitial after ten seconds
        PreparePage* prepare = Page<PreparePage>();
        ASSERT_NE(prepare, nullptr);
        TapNode(prepare->GetChild("btns/btnRemote"));
        ASSERT_EQ(Players()->UnitControllers().size(), 4u);
        BattleToTheRewardPage();
    }

    // Taps BATTLE and plays the battle to the reward page, plain collect
    // button and replay controls shown.
    void BattleToTheRewardPage()
    {
        ASSERT_NE(Page<PreparePage>(), nullptr);
        TapNode(Page<PreparePage>()->GetChild("btnBattle"));
        ASSERT_TRUE(FramesUntil([&] { return RewardShown(); }, 60 * 90)) << "the battle never ended";
        Frames(2);
        EXPECT_FALSE(Controls()->replayBtn->GetNode()->ActiveSelf()) << "shown before the plain collect button";
        ASSERT_TRUE(FramesUntil([&] { return Controls()->replayBtn->GetNode()->ActiveInHierarchy(); }, 400));
        EXPECT_TRUE(Reward()->rewardBtn->GetNode()->ActiveInHierarchy());
    }
};

TEST_F(Replay, ReplayIsTheLiveBattleAndPaysAndWritesNothing)
{
    FightToTheRewardPage();
    const std::string code = BattleReplay::LastCode();
    ASSERT_FALSE(code.empty());
    ASSERT_NE(BattleReplay::LiveHash(), 0u);
    EXPECT_TRUE(log.Contains("battle code: " + code));
    const auto filesBefore = Files(dir);
    const BigDecimal gold = PlayerData::gold();
    const size_t tracked = analytics->Tracked().size();

    TapNode(Controls()->replayBtn->GetNode());
    EXPECT_TRUE(BattleReplay::IsReplaying());
    EXPECT_FALSE(Reward()->GetNode()->ActiveSelf());
    ASSERT_NE(BattlePage::I(), nullptr);
    Frames(30);
    EXPECT_EQ(Enemies()->UnitControllers().size(), ConfigManager::GetLevelConfig(3).GetUnitConfigs().size())
        << "level 3's formation fights again";
    ASSERT_TRUE(FramesUntil([&] { return RewardShown(); }, 60 * 90)) << "the replay never ended";
    Frame();

    EXPECT_EQ(BattleReplay::ReplayFrames(), BattleReplay::LiveFrames());
    EXPECT_EQ(BattleReplay::ReplayHash(), BattleReplay::LiveHash()) << "the replay is another battle";
    EXPECT_EQ(BattlePage::I(), nullptr);
    EXPECT_TRUE(Players()->UnitControllers().empty());
    EXPECT_TRUE(Enemies()->UnitControllers().empty());
    EXPECT_EQ(PlayerData::gold(), gold);
    EXPECT_EQ(PlayerData::level(), 3);
    EXPECT_EQ(analytics->Tracked().size(), tracked) << "the replay recorded an analytics event";
    EXPECT_EQ(Files(dir), filesBefore) << "the replay changed the storage folder";
    EXPECT_EQ(MainState(), "Settlement");

    // Share: the code on the clipboard and on the page.
    TapNode(Controls()->shareBtn->GetNode());
    EXPECT_EQ(engine::Clipboard::GetText(), code);
    EXPECT_TRUE(Controls()->codePanel->ActiveInHierarchy());
    EXPECT_EQ(TextOf(Controls()->codeText.Get()), ReplayControls::ShownCode(code));

    // The claim still pays once, as it would have without the replay.
    const BigDecimal reward = PlayerData::GetCurReward(BigDecimal(Controller()->damageProportion()));
    TapNode(Reward()->rewardBtn->GetNode());
    EXPECT_FALSE(Controls()->replayBtn->GetNode()->ActiveSelf()) << "a replay could start under the claim";
    ASSERT_TRUE(FramesUntil([&] { return Page<PreparePage>() != nullptr && RewardPage::I() == nullptr; }, 600));
    EXPECT_EQ(PlayerData::gold(), gold + reward);

    // The battle sandbox fights the same battle from the code alone.
    Stop();
    BattleResult r = SandboxBattle(code);
    EXPECT_EQ(r.hashFrames, BattleReplay::LiveFrames());
    EXPECT_EQ(r.hash, BattleReplay::LiveHash()) << "the sandbox fought another battle";
}

// Level 23 with the army the bot brought to it, in a battle scene whose
// skill pools hold arrows from earlier fights: the live battle and its
// replay are the battle of the code it printed, as a fresh scene fights it.
TEST_F(Replay, AFightInAUsedSceneIsTheBattleOfItsCode)
{
    std::vector<int> cells(15, 0);
    cells[0] = 2005;
    cells[1] = 2004;
    cells[2] = 2003;
    cells[10] = 1005;
    cells[11] = 1004;
    cells[12] = 1003;
    cells[13] = 1002;
    WriteSave(Save(23, "0", cells));
    Start();
    Frames(60 * 11); // the ad service loads its first interstitial after ten seconds
    ASSERT_NO_FATAL_FAILURE(LeaveIdleArrows());
    ASSERT_NO_FATAL_FAILURE(BattleToTheRewardPage());
    const std::string code = BattleReplay::LastCode();
    ASSERT_NE(BattleReplay::LiveHash(), 0u);

    TapNode(Controls()->replayBtn->GetNode());
    ASSERT_TRUE(FramesUntil([&] { return RewardShown(); }, 60 * 90)) << "the replay never ended";
    Frame();
    EXPECT_EQ(BattleReplay::ReplayFrames(), BattleReplay::LiveFrames());
    EXPECT_EQ(BattleReplay::ReplayHash(), BattleReplay::LiveHash()) << "the replay is another battle";

    Stop();
    BattleResult r = SandboxBattle(code);
    EXPECT_EQ(r.hashFrames, BattleReplay::LiveFrames());
    EXPECT_EQ(r.hash, BattleReplay::LiveHash()) << "the game fought another battle than its code's";
}

// Pictures of the reward page with its replay controls, the code shown and a
// frame of the replay, for looking at them:
//   MF_REPLAY_SHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1280x1024x24"
//       build/<dir>/tests/mf_tests_flow --gtest_filter='Replay.Screenshots'
// Skipped unless MF_REPLAY_SHOTS names a folder and a display is there.
TEST_F(Replay, Screenshots)
{
    const char* shots = std::getenv("MF_REPLAY_SHOTS");
    if (!shots || !*shots || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "set MF_REPLAY_SHOTS to a folder and run under a display";
    std::filesystem::create_directories(shots);
    engine::SetDataDir(MF_TEST_DATA_DIR);
    WindowLoop window;
    HostOptions o;
    std::string error;
    ASSERT_TRUE(window.Open(o, error)) << error;
    auto shot = [&](const std::string& name) {
        HostOptions s;
        s.screenshot = std::string(shots) + "/" + name + ".png";
        int left = 3;
        window.Run(*world, s, [&](float, float) {
            world->Step(Dt);
            engine::ads::MobileAds::DeliverPending();
            return --left > 0;
        });
        engine::Input::Reset();
    };
    FightToTheRewardPage();
    shot("1-reward-page");
    TapNode(Controls()->shareBtn->GetNode());
    shot("2-code-shown");
    TapNode(Controls()->replayBtn->GetNode());
    Frames(200);
    shot("3-replay");
}

} // namespace
