/*
 * Tests two promises of the log callbacks. Lines logged on a worker thread are held until the main
 * thread steps a world, then delivered there in order. A callback that throws neither disturbs the
 * code that logs nor stops the callbacks after it.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(LogThreads, LinesFromOtherThreadsReachTheCallbacksOnTheMainThreadInOrder)
{
    engine::SetLogToStderr(false);
    struct Seen {
        std::string message;
        std::thread::id thread;
    };
    std::vector<Seen> seen;
    int handle = engine::AddLogCallback([&](const std::string& m, const std::string&, engine::LogType) {
        seen.push_back({ m, std::this_thread::get_id() });
    });
    std::thread worker([] {
        engine::LogError("from the worker 1");
        engine::Log("from the worker 2");
    });
    // Joining first means both lines are logged and the vector can be read without a race.
    worker.join();
    EXPECT_TRUE(seen.empty()) << "no callback ran on the worker";
    {
        engine::World world;
        world.Step(0.0f); // the frame delivers them
    }
    engine::Log("on main");
    engine::RemoveLogCallback(handle);
    engine::SetLogToStderr(true);
    // Stops here on a wrong count, since the lines below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, "from the worker 1");
    EXPECT_EQ(seen[1].message, "from the worker 2");
    EXPECT_EQ(seen[2].message, "on main");
    for (const Seen& s : seen)
        EXPECT_EQ(s.thread, std::this_thread::get_id());
}

} // namespace

namespace {

TEST(LogThreads, AFailingCallbackNeverThrowsIntoTheCodeThatLogs)
{
    engine::SetLogToStderr(false);
    int later = 0;
    int failing = engine::AddLogCallback([](const std::string&, const std::string&, engine::LogType) {
        throw std::runtime_error("cannot open log file");
    });
    // Registered after the throwing callback, so it counts only if delivery goes on past the
    // exception.
    int counting = engine::AddLogCallback([&](const std::string&, const std::string&, engine::LogType) { ++later; });
    EXPECT_NO_THROW(engine::LogError("disk is read-only"));
    engine::RemoveLogCallback(failing);
    engine::RemoveLogCallback(counting);
    engine::SetLogToStderr(true);
    EXPECT_EQ(later, 1) << "the callbacks after it still run";
}

} // namespace
