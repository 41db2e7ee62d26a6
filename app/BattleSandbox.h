#pragma once
// The battle sandbox: one battle between two formations in a battle scene,
// run to its end, with the outcome printed.
//
// Headless: RunBattleSandbox(options) steps fixed frames to the end. A
// window host renders between frames, either with a per-frame callback
//   RunBattleSandbox(options, [&](BattleSandbox& b, float& dt) { ...; return open; });
// or by driving a BattleSandbox itself (Setup, then Step each frame with the
// measured time and render b.World(), then Report).
#include "app/BattleTiming.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}
class BattleRunner;

struct BattleSandboxOptions {
    std::string playerFormation; // exactly 15 unit ids by cell, "|"-separated, 0 = empty
    std::string enemyFormation;
    std::string scene = "BattleScene1";
    bool headless = true;
    float fixedDt = 1.0f / 60.0f;
    long long maxFrames = 60LL * 300; // 0: set up and report without a frame; < 0: this default
    uint64_t seed = 1; // the shared random generator's seed, written into the battle code
    int level = 0; // the level the code names; 0: the first level fought in `scene`
    bool timing = false; // Report adds the battle frames' cost (BattleTiming lines)
};

class BattleSandbox {
public:
    // Cells of a formation, and so the most units per side.
    static constexpr int kCells = 15;

    // A formation as given on the command line: exactly kCells cells
    // separated by '|', each a unit number (0 = empty cell) with optional
    // spaces around it. Fills `cells` with the plain form ("1005|0|...") and
    // `units` with the number of non-empty cells; false with `error` naming
    // the cell.
    static bool ParseFormation(const std::string& text, std::string& cells, int& units, std::string& error);

    BattleSandbox();
    ~BattleSandbox();
    BattleSandbox(const BattleSandbox&) = delete;
    BattleSandbox& operator=(const BattleSandbox&) = delete;

    // Builds the world and both armies and starts the fight. False (the
    // reason printed to stderr) when the set-up fails; a side without units
    // is reported as an empty army with "winner: none".
    bool Setup(const BattleSandboxOptions& options);
    // The battle's world (valid after a successful Setup): feed input before
    // Step, render it after.
    engine::World& World();
    BattleRunner& Runner() { return *runner; }
    // One frame of `dt` game seconds (<= 0: the options' fixedDt); realDt is
    // the unscaled frame time (-1: dt). False once the battle is over.
    bool Step(float dt = 0, float realDt = -1.0f);
    bool IsOver() const;
    // Prints "winner: Player|Enemy|none", both damage shares, frames, game
    // seconds, the battle code ("battle code: none (...)" when the battle
    // cannot be written as one) and the battle hash (BattleLog). Returns 0 for a decided battle, 2 when undecided at
    // maxFrames, 3 (after "battle sandbox: failed to load: ..." on stderr) when anything failed to load during the run
    // (engine::LoadReport).
    int Report() const;

    // The code of this battle (seed, level, both formations); none with
    // `error` when the scene belongs to no level or a unit cannot be written.
    std::optional<std::string> Code(std::string& error) const;
    // The cost of the battle frames stepped so far (set-up and the settle
    // after the wipe-out left out).
    const BattleTiming& Timing() const { return timing; }

private:
    std::unique_ptr<BattleRunner> runner;
    BattleSandboxOptions options;
    BattleTiming timing;
};

// Called after each frame's step (the battle world is ready to render);
// may set `dt` (seconds) for the next frame, which otherwise is the fixed
// step. Returning false ends the run early (window closed).
using BattleFrameCallback = std::function<bool(BattleSandbox& sandbox, float& dt)>;

// Runs the battle to its end (or until the callback returns false) and
// prints the outcome. Returns 0 for a decided battle, 2 when undecided at
// maxFrames (also 0 frames) or stopped early, 1 when the set-up fails, 3
// when anything failed to load during the run (engine::LoadReport, named on
// stderr).
int RunBattleSandbox(const BattleSandboxOptions& options, const BattleFrameCallback& onFrame = {});
