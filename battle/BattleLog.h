#pragma once
// BattleLog: a hash of a battle's per-frame state, so two builds or two
// machines can compare the battles they fought. Once per frame (LateUpdate,
// after the navigation surface has moved the agents, when the log's node was
// made after the battle scene loaded) it folds in, for each unit of the
// player team and then the enemy team in team order: its world position
// (the float bits), its hit points and whether it is dead. It samples every
// frame that begins after Begin, up to and including the frame on which one
// side is wiped out; then it stops.
//
// FNV-1a, 64 bits; HashText gives 16 hex digits. The teams are held weakly:
// a team that is gone ends the log.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

class UnitManager;

class BattleLog : public engine::Component {
public:
    // Starts a new log of the fight between these teams, which starts now.
    void Begin(UnitManager* players, UnitManager* enemies);
    uint64_t Hash() const { return hash; }
    long long Frames() const { return frames; }
    bool Decided() const { return decided; }
    // "battle hash: <16 hex digits> (<frames> frames)"
    std::string Line() const;
    static std::string HashText(uint64_t hash);

    void LateUpdate() override;
    static void Register();

private:
    engine::Ref<UnitManager> players, enemies;
    uint64_t hash = 0;
    long long frames = 0;
    long long startFrame = 0;
    bool running = false;
    bool decided = false;
};
