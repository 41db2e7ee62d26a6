// The game in a real window, clicked through a real X pointer: xdotool moves
// the X server's pointer onto the prepare page's melee button and clicks, so
// the press travels X -> SDL -> the host's input feed -> the event system ->
// the page -> the controller, exactly as a player's click does.
#include "app/Host.h"
#include "app/HostOptions.h"
#include "battle/UnitController.h"
#include "economy/PlayerData.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Paths.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Time.h"
#include "flow/GameController.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Centre of the prepare page's melee button in window pixels (top-left
// origin) for the 540 x 960 window, from the page template: the button is
// anchored bottom-left inside "btns", which is anchored to the bottom edge.
bool MeleeButtonCentre(int& x, int& y)
{
    std::ifstream in(std::string(MF_SOURCE_DIR) + "/content/ui/PreparePage.template.json");
    if (!in)
        return false;
    nlohmann::json page = nlohmann::json::parse(in);
    auto rectOf = [](const nlohmann::json& node) {
        for (auto& c : node["components"])
            if (c["type"] == "RectTransform")
                return c["fields"];
        return nlohmann::json::object();
    };
    for (auto& child : page["children"]) {
        if (child["name"] != "btns")
            continue;
        nlohmann::json btns = rectOf(child);
        for (auto& b : child["children"]) {
            if (b["name"] != "btnMelee")
                continue;
            nlohmann::json r = rectOf(b);
            // Reference 1080 x 1920 drawn at 540 x 960: half size.
            const float scale = 0.5f;
            float left = r["anchoredPosition"][0].get<float>()
                + (0.5f - r["pivot"][0].get<float>()) * r["sizeDelta"][0].get<float>();
            float bottom = btns["anchoredPosition"][1].get<float>() + r["anchoredPosition"][1].get<float>()
                + (0.5f - r["pivot"][1].get<float>()) * r["sizeDelta"][1].get<float>();
            if (r["anchorMin"][0].get<float>() != 0 || r["anchorMin"][1].get<float>() != 0
                || btns["anchorMin"][1].get<float>() != 0)
                return false; // the layout moved: this helper needs a new look
            x = static_cast<int>(left * scale);
            y = 960 - static_cast<int>(bottom * scale);
            return true;
        }
    }
    return false;
}

// A storage folder with a level-3 save (no guide, no offline popup): gold
// for a melee unit, and the given army.
std::filesystem::path GameStorage(const std::string& name, const std::vector<int>& cells)
{
    auto dir = std::filesystem::temp_directory_path() / ("mf-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PlayerData::GameData save = PlayerData::GetInitData();
    save.level = 3;
    save.gold = "100000";
    save.meleeCount = 5; // past the level's free purchases: the unit costs gold
    save.units.assign(PlayerData::MaxCount, std::nullopt);
    for (std::size_t i = 0; i < cells.size() && i < save.units.size(); ++i)
        if (cells[i])
            save.units[i] = PlayerData::BattleUnit { cells[i] };
    save.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
    std::ofstream(dir / "PlayerData.json") << PlayerData::ToJson(save);
    return dir;
}

// The X window of this process (other tests may have windows of the same name).
std::string OwnWindow()
{
    std::string cmd = "timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(::getpid());
    std::string id;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p))
            id = line;
        ::pclose(p);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

bool HaveXdotool()
{
    return std::system("command -v xdotool > /dev/null 2>&1") == 0;
}

TEST(GameWindow, AClickThroughTheXPointerBuysAUnit)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    int x = 0, y = 0;
    ASSERT_TRUE(MeleeButtonCentre(x, y));

    auto dir = std::filesystem::temp_directory_path() / ("mf-gamewindow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Level 3 (no guide) with gold for one melee unit and one ranged unit on
    // the grid; login just now (no offline popup).
    PlayerData::GameData save = PlayerData::GetInitData();
    save.level = 3;
    save.gold = "100000";
    save.meleeCount = 5; // past the level's free purchases: the unit costs gold
    save.units.assign(PlayerData::MaxCount, std::nullopt);
    save.units[2] = PlayerData::BattleUnit { 2001 }; // an army: its next unit is not the free first one
    save.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
    std::ofstream(dir / "PlayerData.json") << PlayerData::ToJson(save);

    // The pointer: wait for this process's window (other tests may have
    // windows of the same name open), let the page settle, click once.
    std::string click = "timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(::getpid()) + " > "
        + (dir / "win").string() + " && sleep 1.5 && xdotool windowraise $(head -n1 " + (dir / "win").string() + ")"
        + " mousemove --window $(head -n1 " + (dir / "win").string() + ") " + std::to_string(x) + " "
        + std::to_string(y) + " click 1";
    int clickResult = -1;
    std::thread pointer([&] { clickResult = std::system(click.c_str()); });

    HostOptions o;
    o.frames = 480;
    o.fixedDt = 1.0f / 60.0f;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = dir.string();
    o.screenshot = (dir / "shot.png").string();
    int code = RunHost(o);
    pointer.join();
    ASSERT_EQ(code, 0);
    ASSERT_EQ(clickResult, 0);

    std::ifstream in(dir / "PlayerData.json");
    nlohmann::json saved = nlohmann::json::parse(in);
    ASSERT_TRUE(saved["units"].is_array());
    ASSERT_GT(saved["units"].size(), 12u);
    ASSERT_FALSE(saved["units"][12].is_null()) << "no unit appeared in the first melee cell";
    EXPECT_EQ(saved["units"][12]["id"].get<int>(), 1001);
    EXPECT_LT(std::stoll(saved["gold"].get<std::string>()), 100000);
    std::filesystem::remove_all(dir);
}

// The window made landscape: the portrait picture keeps its shape between
// black bars, and a click through the X pointer still lands on the button
// it is over (window pixels map into the letterboxed picture).
TEST(GameWindow, AResizedWindowLetterboxesThePortraitLayout)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    int x = 0, y = 0;
    ASSERT_TRUE(MeleeButtonCentre(x, y));
    auto dir = GameStorage("letterbox", {});

    HostOptions o;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = dir.string();
    o.screenshot = (dir / "shot.png").string();
    std::string win;
    int frame = 0, resizedAt = -1, clickResult = -1, resizeResult = -1;
    int pictureWidth = 0, pictureHeight = 0;
    o.onFrame = [&](engine::World&) {
        ++frame;
        if (frame == 10) {
            win = OwnWindow();
            resizeResult = std::system(("xdotool windowsize " + win + " 1000 700").c_str());
        }
        if (resizedAt < 0 && engine::Display::height == 700) {
            resizedAt = frame;
            pictureWidth = engine::Display::width;
            pictureHeight = engine::Display::height;
        }
        // The button's centre in the 1000 x 700 window: scaled by 700 / 960, moved right by the bar.
        if (resizedAt > 0 && frame == resizedAt + 30) {
            int wx = 303 + x * 700 / 960, wy = y * 700 / 960;
            clickResult = std::system(
                ("xdotool mousemove --window " + win + " " + std::to_string(wx) + " " + std::to_string(wy) + " click 1")
                    .c_str());
        }
        return frame < 400 && (resizedAt < 0 || frame < resizedAt + 90);
    };
    ASSERT_EQ(RunHost(o), 0);
    ASSERT_FALSE(win.empty());
    ASSERT_EQ(resizeResult, 0);
    ASSERT_GT(resizedAt, 0) << "the window never became 700 pixels high";
    EXPECT_EQ(pictureWidth, 394) << "the picture keeps 9:16";
    EXPECT_EQ(pictureHeight, 700);
    EXPECT_EQ(clickResult, 0);

    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(o.screenshot, bytes));
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::DecodePng(bytes, image, error)) << error;
    ASSERT_EQ(image.Width(), 1000);
    ASSERT_EQ(image.Height(), 700);
    auto black = [&](int px, int py) { return (image.GetPixel(px, py).ToRgba8() & 0xffffffu) == 0; };
    int barPixels = 0, checked = 0;
    for (int py = 0; py < 700; py += 10)
        for (int px : { 0, 150, 300, 700, 850, 999 }) {
            ++checked;
            barPixels += black(px, py);
        }
    EXPECT_EQ(barPixels, checked) << "bars left and right of the picture are black";
    int picturePixels = 0;
    for (int py = 0; py < 700; py += 10)
        picturePixels += !black(500, py);
    EXPECT_GT(picturePixels, 60) << "the picture fills the middle";

    std::ifstream in(dir / "PlayerData.json");
    nlohmann::json saved = nlohmann::json::parse(in);
    ASSERT_GT(saved["units"].size(), 12u);
    EXPECT_FALSE(saved["units"][12].is_null()) << "the click in the letterboxed window bought a unit";
    std::filesystem::remove_all(dir);
}

// Minimised in the middle of a battle (the X window unmapped, as a window
// manager does when it iconifies): no frame runs and the battle's clock
// stands still until the window is back, then the battle goes on.
TEST(GameWindow, MinimisingMidBattleStopsTheBattleClock)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    auto dir = GameStorage("minimise", { 0, 0, 2005, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1005, 1005, 0 });

    using Clock = std::chrono::steady_clock;
    struct Sample {
        Clock::time_point wall;
        double game;
        double real; // the clock of realtime routines and the ads' countdowns
    };
    std::vector<Sample> battle;
    std::thread hide;
    int frame = 0;
    bool inBattle = false;
    std::string state;
    HostOptions o;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = dir.string();
    o.onFrame = [&](engine::World&) {
        ++frame;
        if (frame == 20)
            engine::Input::PressKey(engine::Input::KeySpace); // BATTLE
        GameController* gc = GameController::I();
        inBattle = gc && gc->FSMMain() && gc->FSMMain()->ActiveStateName() == "Battle";
        if (!inBattle)
            return frame < 600 && battle.empty();
        battle.push_back({ Clock::now(), engine::Time::time, engine::Time::realtimeSinceStartup });
        if (battle.size() == 20) {
            std::string win = OwnWindow();
            hide = std::thread([win] {
                std::system(
                    ("xdotool windowunmap --sync " + win + " && sleep 1.5 && xdotool windowmap --sync " + win).c_str());
            });
        }
        return battle.size() < 200 && frame < 2000;
    };
    ASSERT_EQ(RunHost(o), 0);
    if (hide.joinable())
        hide.join();
    ASSERT_GE(battle.size(), 40u) << "the battle did not start, or did not go on after the window came back";

    // The longest wall-clock gap between two battle frames is the minimised time.
    std::size_t gapAt = 1;
    for (std::size_t i = 1; i < battle.size(); ++i)
        if (battle[i].wall - battle[i - 1].wall > battle[gapAt].wall - battle[gapAt - 1].wall)
            gapAt = i;
    double wallGap = std::chrono::duration<double>(battle[gapAt].wall - battle[gapAt - 1].wall).count();
    double gameGap = battle[gapAt].game - battle[gapAt - 1].game;
    EXPECT_GT(wallGap, 1.2) << "the window was minimised for 1.5 s";
    EXPECT_LT(gameGap, 0.11) << "at most one frame of game time while minimised";
    EXPECT_LT(battle[gapAt].real - battle[gapAt - 1].real, 0.2) << "nor of the real-time clock the ads count down by";
    EXPECT_GT(battle.back().game, battle[gapAt].game) << "the battle goes on after restoring";
    std::filesystem::remove_all(dir);
}

} // namespace
