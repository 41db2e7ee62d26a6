/*
 * Runs the whole host against a real X display and judges it from outside, by the PNG it saves and
 * by what xdotool reports. Each test fills a HostOptions with a temporary storage folder named
 * after the process id, calls RunHost and removes the folder at the end. The placement test calls
 * RunHost twice with the same options, so the storage folder is what links the two runs. Without
 * DISPLAY the tests skip instead of failing.
 */
#include "app/Host.h"
#include "app/HostOptions.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/Display.h"
#include "engine/core/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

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
    // Every seventh pixel both ways gives 78 x 138 samples of the 540 x 960 picture, plenty to
    // tell a drawn scene from a flat one.
    for (int y = 0; y < image.Height(); y += 7)
        for (int x = 0; x < image.Width(); x += 7)
            colours.insert(image.GetPixel(x, y).ToRgba8());
    EXPECT_GT(colours.size(), 50u) << "the frame looks blank";
    std::filesystem::remove_all(dir);
}

// What xdotool prints for a command, trimmed.
std::string XdotoolOutput(const std::string& args)
{
    std::string out;
    if (FILE* p = ::popen(("xdotool " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    // fgets keeps the newline, and the result is pasted into the middle of a shell command, which
    // a newline would cut in two.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The window moved and resized in one run opens where and as large as it was
// in the next run on the same storage folder.
TEST(HostWindow, SizeAndPositionAreKeptForTheNextRun)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    auto dir = std::filesystem::temp_directory_path() / ("mf-placement-run-" + std::to_string(::getpid()));
    // A folder left under the same process id could hold an old placement, so the first run starts
    // from an empty one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HostOptions o;
    o.scene = "Demo/Main";
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = dir.string();
    std::string win = "--sync --onlyvisible --pid " + std::to_string(::getpid());
    int frame = 0;
    o.onFrame = [&](engine::World&) {
        // The change is asked for on frame 5, and the run goes on to frame 40 so that the resize
        // and move have time to reach the host.
        if (++frame == 5) {
            std::string id = XdotoolOutput("search " + win);
            std::system(("xdotool windowsize " + id + " 600 900 windowmove " + id + " 70 40").c_str());
        }
        return frame < 40;
    };
    ASSERT_EQ(RunHost(o), 0);

    std::string geometry;
    int width = 0, height = 0;
    // Both lambdas capture this counter by reference. Left at 40, it would never equal 5 in the
    // second run and geometry would stay empty.
    frame = 0;
    o.onFrame = [&](engine::World&) {
        if (++frame == 5) {
            geometry = XdotoolOutput("getwindowgeometry $(xdotool search " + win + " | head -n1)");
            width = engine::Display::width;
            height = engine::Display::height;
        }
        return frame < 6;
    };
    ASSERT_EQ(RunHost(o), 0);
    EXPECT_NE(geometry.find("Position: 70,40"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 600x900"), std::string::npos) << geometry;
    EXPECT_EQ(height, 900) << "the letterbox of 600 x 900";
    // The picture keeps 540 : 960, so a height of 900 gives 900 * 540 / 960 = 506.25, cut to 506.
    EXPECT_EQ(width, 506);
    std::filesystem::remove_all(dir);
}

} // namespace
