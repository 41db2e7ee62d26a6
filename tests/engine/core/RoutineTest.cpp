#include "engine/core/Routine.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component {};

Routine Steps(std::vector<std::string>& log)
{
    log.push_back("first");
    co_await NextFrame{};
    log.push_back("second");
    co_await WaitForSeconds{0.25f};
    log.push_back("after 0.25s");
}

Routine Inner(std::vector<std::string>& log)
{
    log.push_back("inner start");
    co_await NextFrame{};
    log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log)
{
    log.push_back("outer start");
    co_await Inner(log);
    log.push_back("outer resumed");
}

TEST(Routine, FirstStepRunsInsideStartThenOncePerFrame)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u) << "0.2s of 0.25s";
    world.Step(0.1f);
    EXPECT_EQ(log.back(), "after 0.25s");
    EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

TEST(Routine, NestedRoutineResumesItsParentWhenItEnds)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    world.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer resumed"}));
}

TEST(Routine, EndsWithItsNodeOnDestroyOrDeactivate)
{
    for (int mode = 0; mode < 3; ++mode) {
        World world;
        Node* n = world.CreateNode("H");
        auto* host = n->AddComponent<Host>();
        std::vector<std::string> log;
        host->StartCoroutine(Steps(log));
        if (mode == 0)
            world.Destroy(n);
        else if (mode == 1)
            n->SetActive(false);
        else
            host->StopAllCoroutines();
        for (int i = 0; i < 5; ++i)
            world.Step(0.1f);
        EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "mode " << mode;
    }
}

TEST(Routine, WaitUntilPollsOncePerFrame)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    int polls = 0;
    bool done = false;
    auto r = [](int& polls, bool& done) -> Routine {
        co_await WaitUntil{[&polls] { return ++polls == 3; }};
        done = true;
    };
    host->StartCoroutine(r(polls, done));
    EXPECT_EQ(polls, 0) << "the predicate is first checked in the next frame";
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_FALSE(done);
    world.Step(0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(polls, 3);
}

} // namespace
