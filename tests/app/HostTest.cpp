#include "app/Host.h"
#include "app/HostOptions.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

HostOptions HeadlessOptions(long long frames)
{
    HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.quiet = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = (std::filesystem::temp_directory_path() / ("mf-host-" + std::to_string(::getpid()))).string();
    return o;
}

TEST(Host, HeadlessDemoRunsItsMachineRoutineAndClones)
{
    engine::LogCapture log;
    HostOptions o = HeadlessOptions(420);
    o.scene = "Demo/Main";
    std::filesystem::remove_all(o.storageDir);
    EXPECT_EQ(RunHost(o), 0);
    // The trace, in order: deferred send, clones, immediate send, routine wait, polling send.
    const char* expected[] = {"state Greet", "clone: Director/Field/Soldier1", "immediate send of \"Spawned\"",
        "routine: waited 1.50 s", "state March", "state Done"};
    size_t at = 0;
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
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"Login\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"af_Level\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"af_Level_1\""), std::string::npos);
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

struct FlagCase {
    std::vector<const char*> argv;
    bool ok;
};

TEST(HostOptionsTest, ParsesFlagsAndRejectsBadOnes)
{
    const FlagCase cases[] = {
        {{"mf", "--headless", "--frames", "300", "--fixed-dt", "0.02", "--seed", "7"}, true},
        {{"mf", "--frames"}, false},
        {{"mf", "--frames", "-3"}, false},
        {{"mf", "--fixed-dt", "0"}, false},
        {{"mf", "--nonsense"}, false},
        {{"mf", "--battle", "0|1001", "0|2001"}, true},
    };
    for (const auto& c : cases) {
        HostOptions o;
        auto error = ParseHostOptions(static_cast<int>(c.argv.size()), const_cast<char**>(c.argv.data()), o);
        EXPECT_EQ(!error.has_value(), c.ok) << c.argv.size() << (error ? *error : "");
    }
}

} // namespace
