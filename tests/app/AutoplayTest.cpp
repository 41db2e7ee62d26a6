// The bot on the real game: where its hands go, a fresh save played through
// the tutorial, a run where no video ever fills, and repeatable level lines.
#include "app/Autoplay.h"

#include "../flow/GameFixture.h"
#include "ui/pages/PreparePage.h"
#include "ui/popups/UnitUnlockPage.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

using gamefixture::Save;

struct Touch {
    Autoplay::PointerKind kind;
    engine::Vector2 at;
};

bool Inside(engine::Rect r, engine::Vector2 p)
{
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Runs the game executable; returns its exit code and fills `out` with its stdout.
int RunGame(const std::string& args, std::string& out)
{
    std::string command = std::string(MF_GAME_EXE) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 512> buf {};
    out.clear();
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe))
        out += buf.data();
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> BotLines(const std::string& out, const char* prefix)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

std::string StorageFor(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / ("mf-bot-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The SDK starts at once: no wall-clock wait decides which frame the first ad is ready in.
    std::ofstream(dir / "AdsSdk.json") << R"({"initLatencyMs": 0})";
    return dir.string();
}

class AutoplayGame : public GameFixture {
public:
    // The host tests in this executable start from an unloaded save, as a fresh process does.
    ~AutoplayGame() override
    {
        Stop();
        PlayerData::Unload();
    }
    // One frame with the bot's hands on the pointer, as the host runs it.
    void BotFrame(Autoplay& bot)
    {
        engine::Input::BeginFrame();
        bot.Frame(*world, Dt);
        world->Step(Dt);
        engine::ads::MobileAds::DeliverPending();
    }
    void Watch(Autoplay& bot)
    {
        bot.onPointer = [this](Autoplay::PointerKind k, engine::Vector2 at) { touches.push_back({ k, at }); };
    }
    // Frames until the bot has pressed and released `gestures` times more (at most `limit` frames).
    bool UntilGestures(Autoplay& bot, size_t gestures, int limit = 600)
    {
        auto releases = [this] {
            return static_cast<size_t>(std::count_if(touches.begin(), touches.end(),
                [](const Touch& t) { return t.kind == Autoplay::PointerKind::Release; }));
        };
        size_t goal = releases() + gestures;
        for (int i = 0; i < limit && releases() < goal; ++i)
            BotFrame(bot);
        return releases() >= goal;
    }
    std::vector<Touch> touches;
};

TEST_F(AutoplayGame, DragsTheEqualPairOntoEachOtherThenTapsTheCheaperBuyButtonWhereverItIs)
{
    // A full grid with one equal pair (1003 in cells 10 and 11): the bot merges for room.
    std::vector<int> cells { 1005, 1006, 1007, 1008, 1009, 1010, 2001, 2002, 2003, 2004, 1003, 1003, 2005, 2006, 2007 };
    PlayerData::GameData save = Save(12, "100000000", cells);
    save.meleeCount = 40; // melee costs more than ranged: the bot must pick the ranged button
    save.remoteCount = 4;
    WriteSave(save);
    Start();
    ASSERT_NE(Page<PreparePage>(), nullptr);
    Autoplay bot({ AutoplayPolicy::Greedy, 12 });
    Watch(bot);

    // The drag: pressed on the second unit, released over the first one's cell.
    engine::Vector2 from = CellOnScreen(11);
    engine::Vector2 to = CellOnScreen(10);
    ASSERT_TRUE(UntilGestures(bot, 1));
    auto press = std::find_if(
        touches.begin(), touches.end(), [](const Touch& t) { return t.kind == Autoplay::PointerKind::Press; });
    ASSERT_NE(press, touches.end());
    EXPECT_NEAR(press->at.x, from.x, 2.0f);
    EXPECT_NEAR(press->at.y, from.y, 2.0f);
    EXPECT_NEAR(touches.back().at.x, to.x, 2.0f);
    EXPECT_NEAR(touches.back().at.y, to.y, 2.0f);
    Frames(10);
    std::vector<int> army = Army();
    EXPECT_EQ(army[10], 1004);
    EXPECT_EQ(army[11], 0);
    // The first 1004 opens its unlock popup: the bot closes it first.
    for (int i = 0; i < 3 && Page<UnitUnlockPage>(); ++i) {
        ASSERT_TRUE(UntilGestures(bot, 1));
        Frames(10);
    }
    ASSERT_EQ(Page<UnitUnlockPage>(), nullptr);

    // The buy buttons moved to places of the test's choosing: the tap follows the ranged one
    // (cheaper, and the only kind that pairs in the last free cell).
    PreparePage* page = Page<PreparePage>();
    auto* melee = page->btnMelee->GetComponent<engine::RectTransform>();
    auto* ranged = page->btnRemote->GetComponent<engine::RectTransform>();
    engine::Vector2 meleeAt = melee->anchoredPosition;
    ranged->SetAnchoredPosition(meleeAt); // the two swap places (both stay clear of the grid)
    melee->SetAnchoredPosition(meleeAt + engine::Vector2 { -90, 0 });
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect rangedRect = engine::RectTransformUtility::ScreenRect(ranged);
    engine::Rect meleeRect = engine::RectTransformUtility::ScreenRect(melee);
    BigDecimal goldBefore = PlayerData::gold();
    int32_t remoteBefore = PlayerData::remoteCount();
    touches.clear();
    ASSERT_TRUE(UntilGestures(bot, 1));
    ASSERT_EQ(touches.size(), 3u); // move, press, release at one point
    EXPECT_TRUE(Inside(rangedRect, touches[1].at)) << touches[1].at.x << "," << touches[1].at.y;
    EXPECT_FALSE(Inside(meleeRect, touches[1].at));
    Frames(3);
    EXPECT_EQ(PlayerData::remoteCount(), remoteBefore + 1);
    EXPECT_LT(PlayerData::gold(), goldBefore);
    EXPECT_EQ(log.Count("error"), 0);
}

TEST_F(AutoplayGame, MergesAnEqualPairAtOnceEvenWithRoomAndGoldToBuy)
{
    // Room and gold for many purchases: a casual player merges the pair first all the same.
    std::vector<int> cells(15, 0);
    cells[3] = 2002;
    cells[7] = 2002;
    WriteSave(Save(12, "100000000", cells));
    Start();
    ASSERT_NE(Page<PreparePage>(), nullptr);
    Autoplay bot({ AutoplayPolicy::Greedy, 12 });
    Watch(bot);
    ASSERT_TRUE(UntilGestures(bot, 1));
    Frames(10);
    std::vector<int> army = Army();
    EXPECT_EQ(std::count(army.begin(), army.end(), 2003), 1);
    EXPECT_EQ(std::count(army.begin(), army.end(), 2002), 0);
    EXPECT_EQ(std::count_if(army.begin(), army.end(), [](int id) { return id != 0; }), 1) << "nothing bought yet";
}

// Level 12's batch is two grade-4 units (the latest gift's grade). With no gold
// the free buttons show; the video bot takes a batch only when it merges away
// without costing a cell.
TEST_F(AutoplayGame, TheVideoBotTakesABatchThatMergesIntoItsArmyAndMergesIt)
{
    std::vector<int> cells(15, 0);
    cells[12] = 1005; // 1004 + 1004 make a 1005, which pairs with this one
    PlayerData::GameData save = Save(12, "0", cells);
    save.meleeCount = 10;
    save.remoteCount = 10;
    WriteSave(save);
    Start();
    ASSERT_EQ(PlayerData::levelConfig().UnitLevel, 4);
    ASSERT_EQ(PlayerData::levelConfig().UnitCount, 2);
    PreparePage* page = Page<PreparePage>();
    ASSERT_NE(page, nullptr);
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect meleeFree
        = engine::RectTransformUtility::ScreenRect(page->btnMeleeFree->GetComponent<engine::RectTransform>());
    Autoplay bot({ AutoplayPolicy::Video, 12 });
    Watch(bot);
    ASSERT_TRUE(UntilGestures(bot, 1));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_TRUE(Inside(meleeFree, touches[1].at)) << touches[1].at.x << "," << touches[1].at.y;
    // The video plays, two 1004 land and the bot merges them up into one 1006.
    auto has1006 = [this] {
        std::vector<int> a = Army();
        return std::count(a.begin(), a.end(), 1006) > 0;
    };
    for (int i = 0; i < 3000 && !has1006(); ++i)
        BotFrame(bot);
    std::vector<int> army = Army();
    std::string text;
    for (int id : army)
        text += std::to_string(id) + " ";
    EXPECT_EQ(std::count(army.begin(), army.end(), 1006), 1) << text;
    EXPECT_EQ(std::count_if(army.begin(), army.end(), [](int id) { return id != 0; }), 1) << text;
}

TEST_F(AutoplayGame, TheVideoBotDeclinesABatchThatWouldTakeACellForGood)
{
    std::vector<int> cells(15, 0);
    cells[12] = 1006; // 1004 + 1004 make a 1005 that pairs with nothing
    PlayerData::GameData save = Save(12, "0", cells);
    save.meleeCount = 10;
    save.remoteCount = 10;
    WriteSave(save);
    Start();
    PreparePage* page = Page<PreparePage>();
    ASSERT_NE(page, nullptr);
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect meleeFree
        = engine::RectTransformUtility::ScreenRect(page->btnMeleeFree->GetComponent<engine::RectTransform>());
    engine::Rect rangedFree
        = engine::RectTransformUtility::ScreenRect(page->btnRemoteFree->GetComponent<engine::RectTransform>());
    Autoplay bot({ AutoplayPolicy::Video, 12 });
    Watch(bot);
    ASSERT_TRUE(UntilGestures(bot, 1));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_FALSE(Inside(meleeFree, touches[1].at));
    EXPECT_FALSE(Inside(rangedFree, touches[1].at));
    Frames(3);
    EXPECT_EQ(Army()[12], 1006);
}

TEST(AutoplayLine, CarriesTheTapsOfTheLevelBeforeTheCells)
{
    LevelLine line;
    line.level = 7;
    line.attempt = 2;
    line.taps = 11;
    line.formation = "1001|0";
    std::string text = line.Format();
    EXPECT_EQ(text.rfind("autoplay: level 7 attempt 2 lost", 0), 0u) << text;
    EXPECT_NE(text.find(" taps 11 cells 1001|0"), std::string::npos) << text;
}

TEST_F(AutoplayGame, AFreshSaveThroughTheTutorialEndsOnLevelFivesPreparePageWithTheGridSaved)
{
    Start();
    ASSERT_EQ(PlayerData::level(), 1);
    Autoplay bot({ AutoplayPolicy::Tutorial, 4 });
    for (int f = 0; f < 60 * 60 * 4 && !bot.Done() && !bot.Stuck(); ++f)
        BotFrame(bot);
    ASSERT_TRUE(bot.Done()) << bot.StuckReason();
    Frames(2);
    EXPECT_EQ(PlayerData::level(), 5);
    PreparePage* page = Page<PreparePage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(MainState(), "Prepare");
    EXPECT_EQ(SavedData()["level"].get<int>(), 5);
    EXPECT_EQ(SavedArmy(), Army());
    // Levels 1 to 4, level 1 twice (the guide's first battle is lost), each line whole.
    ASSERT_GE(bot.Lines().size(), 5u);
    EXPECT_EQ(bot.Lines()[0].level, 1);
    EXPECT_FALSE(bot.Lines()[0].won);
    for (const LevelLine& l : bot.Lines()) {
        EXPECT_FALSE(l.goldAfter.empty());
        EXPECT_FALSE(l.meleePrice.empty());
        EXPECT_GT(l.enemyValue, 0);
    }
    EXPECT_TRUE(bot.Lines().back().won);
    EXPECT_EQ(bot.Lines().back().level, 4);
}

TEST_F(AutoplayGame, TheGreedyBotBuysWhenItsGoldEqualsThePrice)
{
    // Level 3, one recruit, the melee price a whole 968 ((160 + 128 * 5) * 1.21)
    // and exactly that much gold; ranged units cost more.
    PlayerData::GameData save = Save(3, "0", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001 });
    save.meleeCount = 7;
    save.remoteCount = 20;
    WriteSave(save);
    PlayerData::Unload();
    save.gold = PlayerData::meleePrice().ToString();
    PlayerData::Unload();
    WriteSave(save);
    Start();
    ASSERT_EQ(PlayerData::gold(), PlayerData::meleePrice());
    ASSERT_LT(PlayerData::meleePrice(), PlayerData::remotePrice());
    Autoplay bot({ AutoplayPolicy::Greedy, 3 });
    Watch(bot);
    ASSERT_TRUE(UntilGestures(bot, 1));
    Frames(3);
    EXPECT_EQ(PlayerData::meleeCount(), 8);
    EXPECT_EQ(PlayerData::gold(), BigDecimal("0"));
    EXPECT_EQ(Army()[11], 1001);
}

TEST(AutoplayHost, TheTutorialRunEndsWithASaveThatTheNextProcessContinues)
{
    std::string dir = StorageFor("tutorial");
    std::string out;
    ASSERT_EQ(
        RunGame(
            "--headless --quiet --autoplay tutorial --levels 2 --seed 3 --ads-latency-ms 0 --storage-dir " + dir, out),
        0)
        << out;
    ASSERT_EQ(BotLines(out, "mergefront: autoplay ended on level 3").size(), 1u) << out;
    std::ifstream in(dir + "/PlayerData.json");
    ASSERT_TRUE(in) << "the tutorial's end was not saved";
    nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved["level"].get<int>(), 3);
    EXPECT_NE(saved["gold"].get<std::string>(), "0");
    // A second process on the same storage goes on from level 3.
    ASSERT_EQ(
        RunGame(
            "--headless --quiet --autoplay greedy --levels 3 --seed 3 --ads-latency-ms 0 --storage-dir " + dir, out),
        0)
        << out;
    std::vector<std::string> lines = BotLines(out, "autoplay: level");
    ASSERT_FALSE(lines.empty()) << out;
    EXPECT_EQ(lines.front().rfind("autoplay: level 3 ", 0), 0u) << lines.front();
    std::filesystem::remove_all(dir);
}

TEST(AutoplayHost, WithoutAnyAdFillTheVideoBotTakesThePlainClaimsAndStillProgresses)
{
    std::string dir = StorageFor("nofill");
    std::string out;
    int code = RunGame("--headless --quiet --autoplay video --levels 6 --seed 3 --ads-latency-ms 0 "
                       "--ads-fill-rate 0 --storage-dir "
            + dir,
        out);
    EXPECT_EQ(code, 0) << out;
    std::vector<std::string> lines = BotLines(out, "autoplay: level");
    ASSERT_GE(lines.size(), 6u) << out;
    EXPECT_NE(lines.back().find("level 6 "), std::string::npos) << lines.back();
    std::vector<std::string> end = BotLines(out, "mergefront: autoplay ended on level 7");
    ASSERT_EQ(end.size(), 1u) << out;
    // The videos were asked for, failed with the notice, and the bot went on without them.
    EXPECT_EQ(end[0].find(" 0 failed videos"), std::string::npos) << end[0];
    EXPECT_NE(end[0].find("failed videos"), std::string::npos) << end[0];
    std::filesystem::remove_all(dir);
}

TEST(AutoplayHost, TheSameSeedGivesTheSameLevelLines)
{
    std::vector<std::string> runs[2];
    for (auto& lines : runs) {
        std::string dir = StorageFor("seed");
        std::string out;
        EXPECT_EQ(RunGame("--headless --quiet --autoplay greedy --levels 5 --seed 11 --ads-seed 11 "
                          "--ads-latency-ms 0 --storage-dir "
                          + dir,
                      out),
            0)
            << out;
        lines = BotLines(out, "autoplay: level");
        std::filesystem::remove_all(dir);
    }
    ASSERT_GE(runs[0].size(), 5u);
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
