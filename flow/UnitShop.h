#pragma once
// UnitShop: where the player's new units come from in the prepare phase.
// A bought unit (grade 1, paid in gold), a free batch paid by a rewarded
// video (the level's grade and count), the level's gift (FreeWarrior) and the
// debug menu's units; each lands in a free cell of its kind and the saved
// army follows. The debug menu's clearing rebuilds the team from the save.
//
// Owned by value by its GameController and never outlives it; it holds no
// state of its own. The units it makes belong to the player's UnitManager.
// Main thread only.
#include "economy/ArmType.h"
#include "engine/core/Math.h"

class ArmsConfig;
class GameController;

class UnitShop {
public:
    explicit UnitShop(GameController& owner);

    // A grade-1 unit for gold (isAd false) or, after a rewarded video, the
    // level's free batch (isAd true). Refused while a unit is being dragged
    // or when no cell of the kind is free.
    void CreateUnit(bool isAd, ArmType armType);
    // A watched free-batch video pays: up to `count` units of `configId` in the
    // kind's free cells as they are now; outside the prepare phase they go
    // into the saved army only (they stand at the next set-up).
    void GiveFreeBatch(ArmType armType, int configId, int count);
    // One unit of `configId` in the cell at `pos`; the saved army and the
    // prepare page follow.
    void CreateUnitAndUpdateData(engine::Vector3 pos, int configId);
    // The level's gift: FreeUnitCount units of FreeWarrior in free cells, and
    // the gift marked as received.
    void ReceiveGiveUnit();
    // The debug menu's unit: one of `config` in the first free cell of its kind.
    void CreateUnit_Debug(const ArmsConfig& config);
    // The debug menu's clearing: the saved army emptied by the player data,
    // the player team rebuilt from it.
    void ClearUnit_Debug();

private:
    GameController& game;
};
