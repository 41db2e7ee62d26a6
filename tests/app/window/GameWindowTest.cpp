// The game in a real window, clicked through a real X pointer: xdotool moves
// the X server's pointer onto the prepare page's melee button and clicks, so
// the press travels X -> SDL -> the host's input feed -> the event system ->
// the page -> the controller, exactly as a player's click does.
#include "app/Host.h"
#include "app/HostOptions.h"
#include "economy/PlayerData.h"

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
            float left = r["anchoredPosition"][0].get<float>() + (0.5f - r["pivot"][0].get<float>()) * r["sizeDelta"][0].get<float>();
            float bottom = btns["anchoredPosition"][1].get<float>() + r["anchoredPosition"][1].get<float>() +
                           (0.5f - r["pivot"][1].get<float>()) * r["sizeDelta"][1].get<float>();
            if (r["anchorMin"][0].get<float>() != 0 || r["anchorMin"][1].get<float>() != 0 ||
                btns["anchorMin"][1].get<float>() != 0)
                return false; // the layout moved: this helper needs a new look
            x = static_cast<int>(left * scale);
            y = 960 - static_cast<int>(bottom * scale);
            return true;
        }
    }
    return false;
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
    save.units[2] = PlayerData::BattleUnit{2001}; // an army: its next unit is not the free first one
    save.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
    std::ofstream(dir / "PlayerData.json") << PlayerData::ToJson(save);

    // The pointer: wait for this process's window (other tests may have
    // windows of the same name open), let the page settle, click once.
    std::string click = "timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(::getpid()) +
                        " > " + (dir / "win").string() +
                        " && sleep 1.5 && xdotool windowraise $(head -n1 " + (dir / "win").string() + ")" +
                        " mousemove --window $(head -n1 " + (dir / "win").string() + ") " + std::to_string(x) + " " +
                        std::to_string(y) + " click 1";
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

} // namespace
