#pragma once
// FlyDragonManager: sends the bonus dragon across the battlefield. At the
// start of each prepare phase (bus event OnEnterPrepare) it asks the player
// data once whether the dragon bonus is on offer (no guide, not yet taken on
// this level, gold below both unit prices); if so it waits delayTime seconds
// and then copies `target` as a new root of the active scene with the
// template's own position and rotation. The end of the phase ends both the
// wait and a dragon still flying: a dragon never outlives its phase. One
// dragon per qualifying phase; none once the level's bonus is taken.
//
// Bus callbacks are added in Awake (before the first phase can begin) and
// removed in OnDestroy; the waiting routine ends with this component.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <any>

namespace engine {
class Node;
}

class FlyDragonManager : public engine::Component {
public:
    engine::Ref<engine::Node> target; // the dragon template (kept inactive in the scene)
    float refreshTime = 10; // read by no rule
    float curTime = 0; // read by no rule
    bool isPrepare = false; // within a prepare phase; read by no rule
    bool isCreate = false; // set at each phase start; read by no rule
    float delayTime = 10; // seconds from the phase start to the dragon

    void OnEnterPrepare(const std::any& arg);
    void OnExitPrepare(const std::any& arg);
    engine::Routine CreateFlyDragon();

    void Awake() override;
    void OnDestroy() override;
    static void Register();

private:
    void EndDragon();
    engine::Ref<engine::Node> dragon; // the dragon of this phase, while it flies
    int enterToken = 0;
    int exitToken = 0;
    bool registered = false;
};
