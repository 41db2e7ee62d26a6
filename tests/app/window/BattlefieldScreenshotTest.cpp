// Each battle scene in a real window: the prepare phase of its first level
// must show a battlefield, not a flat board. A histogram of the field band
// (between the page's top and bottom bars) in coarse colour bins catches a
// frame that is mostly one colour: a plain ground plane fills one bin.
#include "economy/PlayerData.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/Paths.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

// The second level of each scene, from the level table (the first one opens
// the new-battlefield notice over the field).
std::map<std::string, int> SecondLevelOfEachScene()
{
    std::map<std::string, int> first;
    std::ifstream in(std::string(MF_SOURCE_DIR) + "/content/config/level.json");
    nlohmann::json levels = nlohmann::json::parse(in, nullptr, false);
    if (levels.is_array())
        for (const auto& l : levels)
            if (l.contains("Scene") && l.contains("Id"))
                first.emplace(l["Scene"].get<std::string>(), l["Id"].get<int>() + 1);
    return first;
}

struct Histogram {
    double topShare = 1; // share of the most common bin
    int busyBins = 0; // bins holding at least 1 % of the samples
};

// 8 levels per channel; every third pixel of the rows [top, bottom).
Histogram FieldHistogram(const engine::Image& image, int top, int bottom)
{
    std::map<int, int> bins;
    int samples = 0;
    for (int y = top; y < bottom; y += 3)
        for (int x = 0; x < image.Width(); x += 3) {
            engine::Color c = image.GetPixel(x, y);
            int bin = int(c.r * 7.99f) * 64 + int(c.g * 7.99f) * 8 + int(c.b * 7.99f);
            ++bins[bin];
            ++samples;
        }
    Histogram h;
    int most = 0;
    for (const auto& [bin, count] : bins) {
        most = std::max(most, count);
        h.busyBins += count * 100 >= samples ? 1 : 0;
    }
    h.topShare = samples ? double(most) / samples : 1;
    return h;
}

TEST(BattlefieldScreenshot, EverySceneShowsAVariedField)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    std::map<std::string, int> scenes = SecondLevelOfEachScene();
    ASSERT_GE(scenes.size(), 3u) << "the level table names three battle scenes";
    for (const auto& [scene, level] : scenes) {
        SCOPED_TRACE(scene + " (level " + std::to_string(level) + ")");
        auto dir = std::filesystem::temp_directory_path() / ("mf-field-" + std::to_string(::getpid()) + "-" + scene);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // One unit on the grid, logged in just now (no offline popup).
        PlayerData::GameData save = PlayerData::GetInitData();
        save.level = level;
        save.gold = "1000";
        save.meleeCount = 5;
        save.remoteCount = 5;
        save.units.assign(PlayerData::MaxCount, std::nullopt);
        save.units[12] = PlayerData::BattleUnit { 1001 };
        save.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
        std::ofstream(dir / "PlayerData.json") << PlayerData::ToJson(save);

        // A process per scene: the player data is loaded once per process.
        // The GL driver, X11 and D-Bus keep allocations that are not ours
        // (see LeakSuppressions.cpp): no leak report from the game under a
        // sanitizer.
        std::string shot = (dir / "shot.png").string();
        std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + MF_GAME_EXE
            + "\" --frames 90 --quiet --data-dir \"" + MF_TEST_DATA_DIR + "\" --storage-dir \"" + dir.string()
            + "\" --screenshot \"" + shot + "\" > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string bytes;
        ASSERT_TRUE(engine::ReadFile(shot, bytes));
        engine::Image image;
        std::string error;
        ASSERT_TRUE(engine::DecodePng(bytes, image, error)) << error;
        ASSERT_EQ(image.Height(), 960);
        Histogram h = FieldHistogram(image, 200, 720);
        EXPECT_LT(h.topShare, 0.7) << "the field is mostly one flat colour";
        EXPECT_GE(h.busyBins, 5) << "too few colours on the field";
        std::filesystem::remove_all(dir);
    }
}

} // namespace
