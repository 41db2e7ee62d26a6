#pragma once
// The battle sandbox: one battle between two formations in a battle scene,
// run to its end, with the outcome printed. Windowed rendering needs the
// scene renderer; until then every run is headless.
#include <string>

struct BattleSandboxOptions {
    std::string playerFormation; // unit ids by cell, "|"-separated, 0 = empty
    std::string enemyFormation;
    std::string scene = "BattleScene1";
    bool headless = true;
    float fixedDt = 1.0f / 60.0f;
    long long maxFrames = 60LL * 300;
};

// Prints "winner: Player|Enemy|none", both damage shares, frames and game
// seconds. Returns 0 for a decided battle, 2 when undecided at maxFrames,
// 1 when the set-up fails (the reason goes to stderr).
int RunBattleSandbox(const BattleSandboxOptions& options);
