#pragma once
// BattleReplay: the battle the player fought last, as a battle code, and
// watching it again from the reward page. Class-wide, main thread only.
//
// A live battle (GameController::StartBattle) calls BeginLive before any
// unit is told to fight: the player team is put in cell order (team order
// decides ties between equally near targets, so a battle must not depend on
// the order units were bought or merged in), the shared random generator is
// reseeded with a seed drawn from it, the code is recorded and the battle's
// log (BattleLog) starts. "battle code: <code>" is logged then, and
// "battle hash: ..." when the battle is decided.
//
// Play (the reward page's Replay) builds both formations again on their
// grids, shows the battle page, and on the next frame starts the fight the
// way the live battle started; once a side is wiped out and 2 seconds have
// passed it clears both teams, removes the battle page and shows the reward
// page again. It pays nothing, saves nothing and records no analytics event;
// the random generator is put back as it was.
#include "battle/BattleCode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Component;
class Node;
}
class BattleLog;
class GridManager;
class UnitManager;

class BattleReplay {
public:
    static void BeginLive(
        UnitManager* players, UnitManager* enemies, GridManager* playerGrid, GridManager* enemyGrid, int level);
    // The last live battle; none before the first (or when it could not be
    // written as a code, which is logged).
    static const std::optional<BattleCode>& Last();
    static std::string LastCode();
    // The live battle's log from its start until it is removed, the frame
    // after it was decided (null otherwise); hosts time battle frames by it.
    static BattleLog* LiveLog();
    // Hash and frame count of the last live battle's log and of the last
    // replay's (0 until they are decided).
    static uint64_t LiveHash();
    static long long LiveFrames();
    static uint64_t ReplayHash();
    static long long ReplayFrames();
    static bool IsReplaying();

    // Starts a replay of Last() with `page` hidden; the routine runs on
    // `owner`. False when there is no battle or a replay is running.
    static bool Play(engine::Component& owner, engine::Node* page);
    // Forgets everything (a new game session in tests).
    static void Reset();
};
