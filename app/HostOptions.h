#pragma once
// Command-line options of the mergefront host.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

struct HostOptions {
    bool headless = false;
    bool help = false;
    bool version = false; // --version: print the version and exit
    long long frames = -1; // -1: until the window closes (headless: 600); 0: no frame at all
    float fixedDt = 1.0f / 60.0f;
    bool fixedDtGiven = false;
    std::string dataDir; // bundles; default: DefaultDataDir()
    std::string storageDir; // private storage; default under XDG_DATA_HOME
    std::uint64_t seed = 1;
    std::string scene = "Game/Main"; // the game; the demo is "Demo/Main"
    bool sceneGiven = false;
    std::string screenshot; // write a PNG after the last frame, then exit
    bool quiet = false;
    bool debug = false; // the debug panel is shown (a normal run never shows it)
    std::string autoplay; // --autoplay POLICY: the bot plays (greedy, video, tutorial)
    int levels = 10; // --levels N: the bot plays until level N + 1
    std::vector<std::string> battle; // --battle PLAYER ENEMY, each in plain 15-cell form
    std::string replay; // --replay CODE: the battle of a battle code (checked when the tables load)
    bool battleTiming = false; // --battle-timing: print the cost of the battle frames at the end (headless)
    bool seedGiven = false;
    std::vector<std::string> extra; // flags the ad host reads (--ads-*, with their values)
    // Not a flag: the executable keeps a copy of its log in the state folder
    // (RunLog); harnesses that run the host in their own process do not.
    bool runLog = false;
    // Not a flag: the executable's own run, whose process ends with the
    // game's window session. After the session's teardown (the world with
    // its saves, ad service and analytics; the logs flushed) the process
    // exits at once and leaves the window, the GL context, the audio device
    // and the memory to the operating system. Harnesses that run the host
    // in their own process, and the sanitizer builds (which check that
    // everything is freed), keep the full teardown.
    bool endProcessWhenDone = false;
    // Not a flag: benchmarks and harnesses watch and drive the game through
    // it. Called once a frame after that frame's input is in (window: the
    // pumped events; headless: after the frame start) and before the step;
    // returning false ends the session after this frame.
    std::function<bool(engine::World& world)> onFrame;
};

// Parses argv; returns an error text on an unknown flag, a missing or bad
// value, or a value that is itself flag-shaped ("--x", "-x").
std::optional<std::string> ParseHostOptions(int argc, char** argv, HostOptions& out);
const char* HostUsage();
// "mergefront <version>".
const char* HostVersion();
// The bundles' folder when --data-dir is not given: share/mergefront of the
// prefix the executable is installed in when that holds the bundles, else
// the build's data folder (a development run from the build tree).
std::string DefaultDataDir();
// The one usage line printed after a flag error.
const char* HostUsageLine();
