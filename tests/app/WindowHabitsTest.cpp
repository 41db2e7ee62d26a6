// The window's habits that need no window: the letterbox of the portrait
// picture, the stored placement with its bad values, and the run logs kept.
#include "app/RunLog.h"
#include "app/WindowLoop.h"
#include "app/WindowPrefs.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/sdl/Window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A 9:16 picture is fitted to the limiting side and centred. At 1000 x 700 the height limits: 700
// * 540 / 960 = 393.75, rounded to 394, and the left bar is (1000 - 394) / 2 = 303. At 540 x 1200
// the width limits, which leaves 240 rows, 120 of them above.
TEST(Letterbox, KeepsThePortraitShapeCentredInAnyDrawable)
{
    struct Case {
        int w, h;
        Letterbox box;
    } cases[] = {
        { 540, 960, { 0, 0, 540, 960 } }, // the layout's own size
        { 1080, 1920, { 0, 0, 1080, 1920 } }, // scaled, no bars
        { 1000, 700, { 303, 0, 394, 700 } }, // landscape: bars left and right
        { 1920, 1080, { 656, 0, 608, 1080 } }, { 540, 1200, { 0, 120, 540, 960 } }, // taller: bars above and below
        { 1, 1, { 0, 0, 1, 1 } }, // never an empty picture
        { 0, 960, { 0, 0, 0, 0 } }, // no drawable yet
    };
    for (const Case& c : cases) {
        Letterbox b = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(b.x, c.box.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.box.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.box.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.box.height) << c.w << "x" << c.h;
        // Widths are rounded up in some cases (607.5 becomes 608), so the box is also checked not
        // to reach past the drawable.
        EXPECT_LE(b.x + b.width, c.w);
        EXPECT_LE(b.y + b.height, c.h);
    }
}

class WindowPlacementTest : public ::testing::Test {
public:
    // The storage path is set before the reload, so the preferences are read from this test's
    // empty folder and not from whatever path was in use before.
    WindowPlacementTest()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::SetPersistentDataPath(dir.string());
        engine::PrefsReload();
    }
    ~WindowPlacementTest() override
    {
        engine::PrefsReload();
        fs::remove_all(dir);
    }

protected:
    // Members are initialised before the constructor's body runs, so the path is ready there. The
    // process id keeps test processes running at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("mf-placement-" + std::to_string(::getpid()));
};

TEST_F(WindowPlacementTest, WhatWasSavedComesBackAtTheNextStart)
{
    // With nothing stored yet, loading gives the defaults: the layout's own size, no position and
    // no full screen.
    WindowPlacement first = WindowPlacement::Load();
    EXPECT_EQ(first.width, 540);
    EXPECT_EQ(first.height, 960);
    EXPECT_FALSE(first.positioned);
    EXPECT_FALSE(first.fullscreen);

    WindowPlacement p;
    p.width = 720;
    p.height = 1280;
    p.positioned = true;
    p.x = -300; // a display left of the first one
    p.y = 40;
    p.fullscreen = true;
    p.Save();
    engine::PrefsReload(); // a new run reads the file
    WindowPlacement back = WindowPlacement::Load();
    EXPECT_EQ(back.width, 720);
    EXPECT_EQ(back.height, 1280);
    EXPECT_TRUE(back.positioned);
    EXPECT_EQ(back.x, -300);
    EXPECT_EQ(back.y, 40);
    EXPECT_TRUE(back.fullscreen);
}

TEST_F(WindowPlacementTest, BadStoredValuesAreIgnoredOneByOne)
{
    struct Case {
        const char* key;
        float value;
    } cases[] = {
        { "WindowWidth", 10 }, // too small to use
        { "WindowHeight", 1e9f }, // larger than any screen
        { "WindowWidth", 600.5f }, // not a whole number
        { "WindowX", 1e7f }, // far off every desktop
        { "WindowFullScreen", 2 }, // a flag is 0 or 1
        { "WindowFullScreen", -1 },
    };
    // Each round starts from a full set of valid values and then overwrites a single key, so
    // whatever falls back to a default does so because of that key.
    for (const Case& c : cases) {
        engine::PrefsReload();
        fs::remove(dir / "prefs.json");
        // Reloading once the file is gone keeps the previous round's bad value from leaking into
        // this one.
        engine::PrefsReload();
        engine::PrefsSetFloat("WindowWidth", 700);
        engine::PrefsSetFloat("WindowHeight", 1000);
        engine::PrefsSetFloat("WindowX", 10);
        engine::PrefsSetFloat("WindowY", 20);
        engine::PrefsSetFloat("WindowFullScreen", 1);
        engine::PrefsSetFloat(c.key, c.value);
        // The capture has to exist before the load, since the report is made while loading.
        engine::LogCapture log;
        WindowPlacement p = WindowPlacement::Load();
        EXPECT_TRUE(log.Contains(c.key)) << c.key << " = " << c.value << " is reported";
        std::string key = c.key;
        // Width and height stand or fall together: a stored width of 10 gives 540 x 960, although
        // the stored height of 1000 was valid. Position and full screen are judged apart from the
        // size.
        bool size = key == "WindowWidth" || key == "WindowHeight";
        EXPECT_EQ(p.width, size ? 540 : 700) << c.key;
        EXPECT_EQ(p.height, size ? 960 : 1000) << c.key;
        EXPECT_EQ(p.positioned, key != "WindowX" && key != "WindowY") << c.key;
        // The stored flag is 1, so false here means the bad value was dropped; 2 and -1 must not
        // count as true.
        EXPECT_EQ(p.fullscreen, key != "WindowFullScreen") << c.key;
    }
}

TEST(WindowOnDisplay, APositionOffEveryDisplayIsNotUsed)
{
    using B = engine::SdlWindow::Bounds;
    // The displays stand side by side and together span x from 0 to 3200. A window at x = -450
    // shows -450 + 540 = 90 points, one at -500 only 40.
    std::vector<B> two = { { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 1024 } };
    struct Case {
        B window;
        bool visible;
    } cases[] = {
        { { 100, 100, 540, 960 }, true },
        { { 2000, 50, 540, 960 }, true }, // on the second display
        { { 1900, 10, 540, 960 }, true }, // across both
        { { -450, 100, 540, 960 }, true }, // 90 points still on screen
        { { -500, 100, 540, 960 }, false }, // only 40: too little to grab
        { { 3300, 100, 540, 960 }, false }, // right of everything
        { { 100, 1070, 540, 960 }, false }, // below the first, beside nothing
        { { 100, 100, 0, 0 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::SdlWindow::OnSomeDisplay(c.window, two), c.visible)
            << c.window.x << "," << c.window.y << " " << c.window.width << "x" << c.window.height;
    // With no displays listed, even a window at the origin counts as off screen.
    EXPECT_FALSE(engine::SdlWindow::OnSomeDisplay({ 0, 0, 540, 960 }, {}));
}

TEST(RunLogTest, EachRunHasItsFileAndOnlyTheNewestFiveAreKept)
{
    fs::path dir = fs::temp_directory_path() / ("mf-runlog-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Six older runs and a file that is not a run log.
    for (int i = 0; i < 6; ++i)
        std::ofstream(dir / ("mergefront-2026010" + std::to_string(i) + "T000000Z-1.log")) << "old " << i;
    // This file must survive the pruning, and later serves as a path component that cannot be a
    // folder.
    std::ofstream(dir / "notes.txt") << "mine";

    std::string error;
    {
        RunLog log;
        ASSERT_TRUE(log.Open(dir.string(), error)) << error;
        log.Write("first line");
        log.Write("error: second line");
        // The log is still open here, so the lines can be read back only if each write has already
        // reached the file.
        std::ifstream in(log.Path());
        std::string a, b;
        std::getline(in, a);
        std::getline(in, b);
        EXPECT_EQ(a, "first line") << "written at once, before the run ends";
        EXPECT_EQ(b, "error: second line");
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order. Once sorted, the logs for 02 to 05 come first,
    // then the new run's log, then notes.txt.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 6u) << "five run logs and notes.txt";
    EXPECT_EQ(names[0], "mergefront-20260102T000000Z-1.log") << "the two oldest went";
    EXPECT_EQ(names[5], "notes.txt");

    EXPECT_FALSE(RunLog().Open("", error));
    EXPECT_FALSE(RunLog().Open((dir / "notes.txt" / "sub").string(), error)) << "a folder that cannot be made";
    EXPECT_NE(error.find("notes.txt"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(RunLogTest, TheFolderFollowsXdgStateHome)
{
    const char* old = std::getenv("XDG_STATE_HOME");
    // The value is copied because the pointer from getenv may no longer be valid after setenv;
    // later the pointer is only tested for null.
    std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    EXPECT_EQ(RunLog::DefaultFolder(), "/somewhere/state/mergefront");
    setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored, as the XDG rules say
    // The fallback path is built from HOME, so it is given a value when the environment has none.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/x", 1);
    EXPECT_EQ(RunLog::DefaultFolder(), std::string(std::getenv("HOME")) + "/.local/state/mergefront");
    // An unset variable is unset again and not left as an empty string. The checks above are
    // EXPECT, which does not return on failure, so this restore is still reached.
    if (old)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

} // namespace
