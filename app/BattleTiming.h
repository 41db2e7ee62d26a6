#pragma once
// BattleTiming: the cost of a run's battle frames alone, so the game and the
// battle sandbox can be compared frame for frame (start-up, the prepare and
// reward phases and the sandbox's settle after the wipe-out left out).
//
// A battle frame is a step the battle log samples: from the step after the
// fight started up to the step that wipes a side out (BattleLog's frames).
// The host asks Battling() before each step, wraps the battle steps in
// Begin/End, and calls EndBattle with each decided battle's code and hash.
//
// Times: wall seconds (steady clock), the stepping thread's CPU seconds and
// the whole process's CPU seconds (the ad workers included), summed over the
// battle frames. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class BattleTiming {
public:
    void Begin();
    void End();
    // One decided battle: its code, hash and the battle frames counted for it.
    void EndBattle(const std::string& code, uint64_t hash);

    long long Frames() const { return frames; }
    double WallSeconds() const { return wall; }
    double ThreadCpuSeconds() const { return threadCpu; }
    double ProcessCpuSeconds() const { return processCpu; }

    // One line per battle, "battle timing: code C hash H frames N wall W cpu T process P"
    // (seconds), then "battle timing: total battles B frames N wall W cpu T process P".
    std::vector<std::string> Lines() const;

private:
    struct Sample {
        double wall = 0, threadCpu = 0, processCpu = 0;
    };
    static Sample Now();
    struct Battle {
        std::string code;
        uint64_t hash = 0;
        long long frames = 0;
        double wall = 0, threadCpu = 0, processCpu = 0;
    };
    std::vector<Battle> battles;
    Sample started;
    bool inFrame = false;
    long long frames = 0, framesAtLastBattle = 0;
    double wall = 0, threadCpu = 0, processCpu = 0;
    double wallAtLast = 0, threadCpuAtLast = 0, processCpuAtLast = 0;
};
