/*
 * Drives coroutines frame by frame through World::Step and checks when they start, wait, resume
 * and stop. The routines append to a log as they go, so a test compares the log after some steps
 * with what should have run by then. StartCoroutine runs a routine up to its first wait, later
 * steps resume it, and stopping, destroying or deactivating its owner ends it. Driver covers the
 * harder cases, in which a nested routine stops its own owner or a routine begins inside Start or
 * Update.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component { };

// Takes the log by reference, and the coroutine keeps that reference across its waits, so the
// vector must live as long as the routine may still be resumed.
Routine Steps(std::vector<std::string>& log)
{
    log.push_back("first");
    co_await NextFrame {};
    log.push_back("second");
    co_await WaitForSeconds { 0.25f };
    log.push_back("after 0.25s");
}

Routine Inner(std::vector<std::string>& log)
{
    log.push_back("inner start");
    co_await NextFrame {};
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
    EXPECT_EQ(log, (std::vector<std::string> { "first" }));
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u);
    // The 0.25 s wait began in the first step, so these two bring it to 0.2 s; the fourth step
    // brings it to 0.3 s and ends it.
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u) << "0.2s of 0.25s";
    world.Step(0.1f);
    EXPECT_EQ(log.back(), "after 0.25s");
    EXPECT_EQ(host->RunningCoroutineCount(), 0);
}

// Awaiting Inner runs it straight away up to its own wait, so both start lines appear before the
// first step. When Inner ends, Outer goes on in that same step instead of a frame later.
TEST(Routine, NestedRoutineResumesItsParentWhenItEnds)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string> { "outer start", "inner start" }));
    world.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string> { "outer start", "inner start", "inner end", "outer resumed" }));
}

TEST(Routine, EndsWithItsNodeOnDestroyOrDeactivate)
{
    // Ends the routine in three ways while it waits for the next frame. Destroy only takes effect
    // at the end of a frame, yet the routine must not resume in that frame either.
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
        EXPECT_EQ(log, (std::vector<std::string> { "first" })) << "mode " << mode;
    }
}

TEST(Routine, WaitUntilPollsOncePerFrame)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    int polls = 0;
    bool done = false;
    // Captures nothing and takes its state as parameters: a coroutine keeps its parameters in its
    // own frame, while captures stay in the lambda object, which would have to outlive the
    // routine.
    auto r = [](int& polls, bool& done) -> Routine {
        co_await WaitUntil { [&polls] { return ++polls == 3; } };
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

TEST(Routine, WaitsWhileTheGameIsPausedFollowTheirOwnClock)
{
    // Time scale 0 (the game paused under an ad): game-time waits hold,
    // real-time waits end on the frames' real time.
    struct Case {
        const char* name;
        std::function<Routine(bool&)> wait;
        bool endsWhilePaused;
    } cases[] = {
        { "WaitForSeconds",
            [](bool& done) -> Routine {
                co_await WaitForSeconds { 0.5f };
                done = true;
            },
            false },
        { "WaitForSecondsRealtime",
            [](bool& done) -> Routine {
                co_await WaitForSecondsRealtime { 0.5f };
                done = true;
            },
            true },
    };
    for (const Case& c : cases) {
        World world;
        auto* host = world.CreateNode("H")->AddComponent<Host>();
        bool done = false;
        host->StartCoroutine(c.wait(done));
        // timeScale is a static shared by the whole program, so it is put back before the last
        // steps, both to let game time run and to leave later tests unaffected.
        const float scale = Time::timeScale;
        Time::timeScale = 0;
        for (int i = 0; i < 4; ++i)
            world.Step(0.1f); // 0.4 s real: not yet
        EXPECT_FALSE(done) << c.name;
        for (int i = 0; i < 6; ++i)
            world.Step(0.1f); // 1.0 s real, 0 s game time
        Time::timeScale = scale;
        EXPECT_EQ(done, c.endsWhilePaused) << c.name;
        for (int i = 0; i < 6; ++i)
            world.Step(0.1f); // the game runs again: game-time waits end too
        EXPECT_TRUE(done) << c.name;
    }
}

// ---- stopping, timing and ownership -------------------------------------------

struct Driver : Component {
    std::vector<std::string>* log = nullptr;
    int mode = 0; // which stop the nested routine does
    bool startInUpdate = false;
    bool startedInUpdate = false;
    // Ends its owner's routines from within its own body. A coroutine can't be cut off between
    // waits, so the rest of the body still runs and logs "inner ends"; what must not happen is the
    // return to Outer.
    Routine Inner()
    {
        log->push_back("inner");
        co_await NextFrame {};
        if (mode == 0)
            StopAllCoroutines();
        else if (mode == 1)
            GetNode()->SetActive(false);
        else
            TheWorld().DestroyImmediate(GetNode());
        log->push_back("inner ends");
    }
    Routine Outer()
    {
        co_await Inner();
        log->push_back("outer resumed");
    }
    // Remembers the frame number it was started in, so a resume in that same frame, or a frame too
    // late, shows as "wrong frame".
    Routine OneFrame()
    {
        long long at = Time::frameCount;
        co_await NextFrame {};
        log->push_back(Time::frameCount == at + 1 ? "next frame" : "wrong frame");
    }
    void Start() override
    {
        if (!startInUpdate)
            StartCoroutine(OneFrame());
    }
    void Update() override
    {
        if (startInUpdate && !startedInUpdate) {
            startedInUpdate = true;
            StartCoroutine(OneFrame());
        }
    }
};

TEST(Routine, StoppedNestedRoutineNeverResumesItsParent)
{
    const char* modes[] = { "StopAllCoroutines", "deactivation", "DestroyImmediate" };
    for (int mode = 0; mode < 3; ++mode) {
        World world;
        std::vector<std::string> log;
        Node* n = world.CreateNode("H");
        n->SetActive(false);
        auto* d = n->AddComponent<Driver>();
        d->log = &log;
        d->mode = mode;
        d->startInUpdate = true;
        d->startedInUpdate = true; // only the nested pair runs
        n->SetActive(true);
        d->StartCoroutine(d->Outer());
        for (int i = 0; i < 3; ++i)
            world.Step(0.1f);
        EXPECT_EQ(log, (std::vector<std::string> { "inner", "inner ends" })) << modes[mode];
    }
}

TEST(Routine, WaitingOneFrameFromStartOrUpdateResumesInTheNextFrame)
{
    for (bool inUpdate : { false, true }) {
        World world;
        std::vector<std::string> log;
        Node* n = world.CreateNode("H");
        n->SetActive(false);
        auto* d = n->AddComponent<Driver>();
        d->log = &log;
        d->startInUpdate = inUpdate;
        n->SetActive(true);
        world.Step(0.1f);
        EXPECT_TRUE(log.empty()) << "not in the frame it was started in";
        world.Step(0.1f);
        EXPECT_EQ(log, (std::vector<std::string> { "next frame" })) << (inUpdate ? "Update" : "Start");
    }
}

// Only the node's activity counts here: the routine passes its first wait with the component
// disabled and is still counted during the 0.25 s wait.
TEST(Routine, DisabledComponentOnActiveNodeKeepsItsRoutines)
{
    World world;
    auto* host = world.CreateNode("H")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Steps(log));
    host->SetEnabled(false);
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(host->RunningCoroutineCount(), 1);
}

// Calling Steps only creates the routine; its body waits for StartCoroutine. A refused start
// therefore leaves the log empty, returns 0 and names both the call and the node in the engine's
// log.
TEST(Routine, StartOnInactiveNodeIsLoggedAndNeverRuns)
{
    World world;
    Node* n = world.CreateNode("Sleeper");
    auto* host = n->AddComponent<Host>();
    n->SetActive(false);
    std::vector<std::string> log;
    LogCapture capture;
    SetLogToStderr(false);
    EXPECT_EQ(host->StartCoroutine(Steps(log)), 0);
    SetLogToStderr(true);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture.Contains("StartCoroutine"));
    EXPECT_TRUE(capture.Contains("Sleeper"));
}

} // namespace
