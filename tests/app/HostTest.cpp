/*
 * Runs the game host inside the test process through RunHost and judges it by what comes out: exit
 * code, captured log, stdout and stderr, message boxes and files in the storage folder.
 * HeadlessOptions supplies the base options, and each host test then changes only the fields it is
 * about. The storage path is the same for all tests of one process, so tests that depend on a
 * fresh save delete the folder before they start or after they finish. The option parser is tested
 * separately with a table of argument lists, without starting the host.
 */
#include "app/Host.h"

#include "app/AdsHost.h"
#include "app/HostOptions.h"
#include "engine/core/Log.h"
#include "engine/sdl/MessageBox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Leaves scene, seed, battle and replay at their HostOptions defaults, so a test that sets none of
// them also exercises those defaults.
HostOptions HeadlessOptions(long long frames)
{
    HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    // The process id keeps test processes running side by side out of each other's saves. Within
    // one process every call gives the same path, so anything left there is seen by the next test.
    o.storageDir = (std::filesystem::temp_directory_path() / ("mf-host-" + std::to_string(::getpid()))).string();
    return o;
}

TEST(Host, HeadlessDemoRunsItsMachineRoutineAndClones)
{
    engine::LogCapture log;
    HostOptions o = HeadlessOptions(420);
    o.scene = "Demo/Main";
    // A folder left by an earlier run would bring its save and event file along, and the event
    // count below expects the events of this run alone.
    std::filesystem::remove_all(o.storageDir);
    EXPECT_EQ(RunHost(o), 0);
    // The trace, in order: deferred send, clones, immediate send, routine wait, polling send.
    const char* expected[] = { "state Greet", "clone: Director/Field/Soldier1", "immediate send of \"Spawned\"",
        "routine: waited 1.50 s", "state March", "state Done" };
    size_t at = 0;
    // Matches the expected texts as an ordered subsequence: unrelated log lines in between are
    // skipped, and one line advances `at` by one step at most. If "state March" came before the
    // routine wait, it would not count, and `at` would stay on the wait, which the failure message
    // then names.
    for (const auto& line : log.Lines())
        if (at < std::size(expected) && line.message.find(expected[at]) != std::string::npos)
            ++at;
    EXPECT_EQ(at, std::size(expected)) << "stopped before: " << (at < std::size(expected) ? expected[at] : "");
    EXPECT_EQ(log.Count("error"), 0);

    // The demo's analytics events reach the offline attribution service in order.
    std::ifstream delivered(o.storageDir + "/AttributionEvents.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(delivered, line);)
        lines.push_back(line);
    // Must be an ASSERT, since the checks below index three lines and would read past the end of a
    // shorter vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"Login\""), std::string::npos);
    // The closing quote is part of the search: "af_Level" in quotes does not match "af_Level_1",
    // so swapped events are noticed.
    EXPECT_NE(lines[1].find("\"af_Level\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"af_Level_1\""), std::string::npos);
    std::filesystem::remove_all(o.storageDir);
}

TEST(Host, TheDefaultSceneIsTheGameOnAFreshSave)
{
    engine::LogCapture log;
    HostOptions o = HeadlessOptions(60);
    std::filesystem::remove_all(o.storageDir);
    // HeadlessOptions does not set the scene, so this reads the default itself before the host
    // runs with it.
    EXPECT_EQ(o.scene, "Game/Main");
    EXPECT_EQ(RunHost(o), 0);
    EXPECT_TRUE(log.Contains("InitLevelConfig:1"));
    EXPECT_EQ(log.Count("error"), 0);
    std::filesystem::remove_all(o.storageDir);
}

TEST(Host, BadSceneStopsCleanlyWithAnError)
{
    HostOptions o = HeadlessOptions(10);
    o.scene = "No/Such/Scene";
    engine::LogCapture log;
    EXPECT_EQ(RunHost(o), 1);
    EXPECT_TRUE(log.Contains("No/Such/Scene"));
}

// Fifteen cells, the count the parser demands for one side. It is written without spaces because
// the parser test also compares it with the stored formation.
const std::string kFifteen = "1005|1005|1005|0|0|2004|2004|2004|0|0|0|0|0|0|0";

TEST(HostOptionsTest, ParsesFlagsAndRejectsBadOnes)
{
    // The same fifteen cells as kFifteen with spaces around some of them, so that after parsing
    // the two must be equal.
    const std::string spaced = " 1005 | 1005|1005 |0|0|2004|2004|2004|0|0|0|0|0|0| 0 ";
    // One cell short on purpose: a bar added at the end makes cell 15 an empty one, a bar added in
    // front does the same to cell 1, and "|0|0" gives sixteen cells.
    const std::string fourteen = "1005|0|0|0|0|0|0|0|0|0|0|0|0|0";
    const std::string sixteen = fourteen + "|0|0";
    // Messages are matched by substring. The expected "cell 1 " keeps its trailing space so that a
    // message about cell 15 cannot pass for it.
    struct Case {
        std::vector<std::string> args;
        const char* error; // "" when accepted; else a part of the message
    } cases[] = {
        { { "--headless", "--frames", "300", "--fixed-dt", "0.02", "--seed", "7" }, "" },
        { { "--frames", "0" }, "" },
        { { "--frames" }, "--frames needs" },
        { { "--frames", "-3" }, "--frames needs" },
        { { "--frames", "--headless" }, "not '--headless'" },
        { { "--fixed-dt", "0" }, "--fixed-dt needs" },
        { { "--nonsense" }, "unknown option '--nonsense'" },
        { { "--analytics-foo" }, "unknown option '--analytics-foo'" },
        { { "--data-dir", "--frames" }, "--data-dir needs a folder, not '--frames'" },
        { { "--storage-dir", "-q" }, "--storage-dir needs a folder, not '-q'" },
        { { "--storage-dir" }, "--storage-dir needs" },
        { { "--battle", kFifteen, kFifteen }, "" },
        { { "--battle", spaced, kFifteen }, "" },
        { { "--battle", kFifteen }, "--battle needs" },
        { { "--battle", kFifteen, "--headless" }, "not '--headless'" },
        { { "--battle", "0|1001", kFifteen }, "has 2 cells, not 15" },
        { { "--battle", "1005", kFifteen }, "has 1 cells, not 15" },
        { { "--battle", kFifteen, fourteen }, "enemy formation" },
        { { "--battle", sixteen, kFifteen }, "more than 15 cells" },
        { { "--battle", fourteen + "|", kFifteen }, "cell 15" },
        { { "--battle", "|" + fourteen, kFifteen }, "cell 1 " },
        { { "--battle", "", kFifteen }, "cell 1 " },
        { { "--battle", "-1|" + fourteen, kFifteen }, "cell 1 " },
        { { "--battle", "1 5|" + fourteen, kFifteen }, "cell 1 " },
        { { "--battle", "99999999999|" + fourteen, kFifteen }, "cell 1 " },
        { { "--ads-fill-rate", "0.5", "--headless" }, "" },
        { { "--replay", "-AQ" }, "" },
        { { "--replay" }, "--replay needs a battle code" },
        { { "--replay", "--headless" }, "--replay needs a battle code, not '--headless'" },
        { { "--replay", "AQ", "--battle", kFifteen, kFifteen }, "give one of them" },
        { { "--replay", "AQ", "--scene", "Game/Main" }, "drop --scene and --seed" },
    };
    for (const auto& c : cases) {
        // The pointers refer to strings owned by `cases`, which outlives the call. The array has
        // no closing null pointer, so its length is given by argc alone.
        std::vector<char*> argv { const_cast<char*>("mf") };
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // Fresh for each case, so that a value set by one argument list cannot leak into the next.
        HostOptions o;
        auto error = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), o);
        std::string shown = c.args.empty() ? "" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        if (*c.error == 0) {
            EXPECT_FALSE(error.has_value()) << shown << ": " << error.value_or("");
        } else {
            // Stops here when no error came back, because the next line dereferences it.
            ASSERT_TRUE(error.has_value()) << shown;
            EXPECT_NE(error->find(c.error), std::string::npos) << shown << ": " << *error;
        }
        // Holds for every accepted --battle case, so a new one needs the kFifteen cells as its
        // first formation.
        if (!error && c.args[0] == "--battle") {
            EXPECT_EQ(o.battle[0], kFifteen) << "spaces dropped";
        }
        // The only accepted case that starts with --frames passes 0; one with another number would
        // need its own expected value.
        if (!error && c.args[0] == "--frames") {
            EXPECT_EQ(o.frames, 0);
        }
    }
    // Ad flags are checked by the ad host, on every path.
    AdsFlags flags;
    EXPECT_TRUE(ParseAdsFlags({ "--ads-bogus" }, flags).has_value());
    std::string help = HostUsage();
    EXPECT_NE(help.find("at most 15 units a side"), std::string::npos);
    EXPECT_NE(help.find("0 stops after the set-up"), std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test.
    EXPECT_EQ(std::string(HostUsageLine()).rfind("usage: mergefront", 0), 0u);
}

TEST(Host, AStorageFolderThatCannotBeUsedStopsWithAnErrorAndAWindowedStartShowsIt)
{
    struct Case {
        bool headless;
        bool boxShown;
    };
    const Case cases[] = { { true, false }, { false, true } };
    // A display is named but never reached: the start stops before any window.
    const char* display = std::getenv("DISPLAY");
    // Copied because a later setenv may invalidate what getenv returned. After the loop `display`
    // is only tested for null, and the value is restored from this copy.
    std::string savedDisplay = display ? display : "";
    ::setenv("DISPLAY", display ? display : ":99", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headless ? "headless" : "windowed");
        HostOptions o = HeadlessOptions(1);
        o.headless = c.headless;
        std::filesystem::create_directories(std::filesystem::path(o.storageDir).parent_path());
        // A regular file stands where the folder should be, under a name of its own beside the
        // path the other tests use.
        std::string file = o.storageDir + "-file";
        std::ofstream(file) << "x";
        o.storageDir = file;
        std::vector<std::string> boxes;
        // The presenter holds a reference to `boxes`, so it has to be reset before that vector
        // goes out of scope at the end of the pass.
        engine::SetMessageBoxPresenterForTests(
            [&](const std::string& title, const std::string& message) { boxes.push_back(title + " | " + message); });
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunHost(o), 1);
        std::string err = testing::internal::GetCapturedStderr();
        engine::SetMessageBoxPresenterForTests(nullptr);
        EXPECT_NE(err.find("storage folder '" + file + "' cannot be used"), std::string::npos) << err;
        if (c.boxShown) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0],
                "Mergefront cannot start | The storage folder '" + file
                    + "' cannot be used, so progress could not be kept: it is not a folder");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        std::filesystem::remove(file);
    }
    if (display)
        ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

TEST(Host, BattleSandboxEmptyArmiesAndZeroFrames)
{
    const std::string empty = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
    struct Case {
        std::string player, enemy;
        long long frames;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        { empty, kFifteen, -1, 1, "winner: none (empty army)", "the player army is empty" },
        { kFifteen, empty, -1, 1, "winner: none (empty army)", "the enemy army is empty" },
        { empty, empty, -1, 1, "winner: none (empty army)", "both armies are empty" },
        { kFifteen, kFifteen, 0, 2, "frames: 0", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player + " vs " + c.enemy);
        HostOptions o = HeadlessOptions(c.frames);
        o.battle = { c.player, c.enemy };
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = RunHost(o);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code);
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        // Applies to every row, also to a full player army against an empty enemy: a battle that
        // was not fought has no victor.
        EXPECT_EQ(out.find("winner: Player"), std::string::npos) << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        std::filesystem::remove_all(o.storageDir);
    }
}

// The sandbox's battle prints its code; --replay of that code fights the
// same battle (same result lines, same hash); a damaged code is refused.
TEST(Host, ReplayOfABattleCodeIsTheSameBattle)
{
    auto run = [](const HostOptions& o, std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = RunHost(o);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        // Both battles use the same folder, so it is emptied after each run and the replay cannot
        // draw on anything the first one stored.
        std::filesystem::remove_all(o.storageDir);
        return code;
    };
    // Returns the text from `key` to the end of its line, or an empty string when the key is
    // absent. On a last line without a newline the count becomes huge and substr cuts it to what
    // is left.
    auto line = [](const std::string& out, const std::string& key) {
        size_t at = out.find(key);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    HostOptions battle = HeadlessOptions(-1);
    battle.battle = { kFifteen, "1004|1004|1004|1004|0|2003|2003|2003|0|0|0|0|0|0|0" };
    // The replay below is not given this seed or the formations, so equal results show that the
    // code carries what the battle needs.
    battle.seed = 77;
    std::string out, err;
    ASSERT_EQ(run(battle, out, err), 0) << err;
    const std::string codeLine = line(out, "battle code: ");
    ASSERT_FALSE(codeLine.empty()) << out;
    const std::string code = codeLine.substr(std::string("battle code: ").size());
    ASSERT_EQ(code.find("none"), std::string::npos) << codeLine;

    HostOptions replay = HeadlessOptions(-1);
    replay.replay = code;
    std::string replayOut;
    ASSERT_EQ(run(replay, replayOut, err), 0) << err;
    for (const char* key :
        { "winner: ", "enemy damage share: ", "player damage share: ", "frames: ", "battle code: ", "battle hash: " })
        EXPECT_EQ(line(replayOut, key), line(out, key)) << key;

    HostOptions damaged = HeadlessOptions(-1);
    // Cuts the last three characters off a code that has just worked, so the cut alone accounts
    // for the refusal.
    damaged.replay = code.substr(0, code.size() - 3);
    // Overwrites `out`, which held the first battle's output, so the comparison above has to come
    // first.
    EXPECT_EQ(run(damaged, out, err), 2);
    EXPECT_NE(err.find("--replay: the battle code is truncated"), std::string::npos) << err;
    EXPECT_EQ(out.find("winner:"), std::string::npos) << out;
}

} // namespace
