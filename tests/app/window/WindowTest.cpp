/*
 * Runs the host for 30 frames without headless mode, then reads back the PNG it wrote and counts
 * the distinct colours in it. Without a DISPLAY the test is skipped, not failed.
 */
#include "app/Host.h"
#include "app/HostOptions.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

// Opens the real window (under Xvfb in CI), runs the demo and checks the
// screenshot shows a picture rather than one flat colour.
TEST(HostWindow, ScreenshotOfTheDemoIsNotBlank)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    auto dir = std::filesystem::temp_directory_path() / ("mf-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    HostOptions o;
    o.scene = "Demo/Main";
    o.frames = 30;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = dir.string();
    o.screenshot = (dir / "shot.png").string();
    ASSERT_EQ(RunHost(o), 0);

    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(o.screenshot, bytes));
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::DecodePng(bytes, image, error)) << error;
    EXPECT_EQ(image.Width(), 540);
    EXPECT_EQ(image.Height(), 960);
    std::set<std::uint32_t> colours;
    // Every seventh pixel each way gives 78 x 138 = 10764 samples, enough to judge the picture
    // without reading all 518400 pixels. The set keeps each colour once.
    for (int y = 0; y < image.Height(); y += 7)
        for (int x = 0; x < image.Width(); x += 7)
            colours.insert(image.GetPixel(x, y).ToRgba8());
    EXPECT_GT(colours.size(), 50u) << "the frame looks blank";
    std::filesystem::remove_all(dir);
}

} // namespace
