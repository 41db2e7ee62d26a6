// GameController: the saved army, and the buying and dragging operations
// forwarded to the unit shop (UnitShop) and the prepare drag (PrepareDrag).
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "field/GridManager.h"
#include "flow/GameController.h"
#include "ui/framework/BasePage.h"

using engine::Vector3;

// ---------------------------------------------------------------------------
// Buying

void GameController::CreateMeleeUnit()
{
    // The first argument is isAd: false in the two plain variants, true in the two free ones.
    CreateUnit(false, ArmType::MeleeArm);
}
void GameController::CreateRemoteUnit()
{
    CreateUnit(false, ArmType::RemoteArm);
}
void GameController::CreateFreeMeleeUnit()
{
    CreateUnit(true, ArmType::MeleeArm);
}
void GameController::CreateFreeRemoteUnit()
{
    CreateUnit(true, ArmType::RemoteArm);
}

void GameController::CreateUnit(bool isAd, ArmType armType)
{
    shop.CreateUnit(isAd, armType);
}
void GameController::GiveFreeBatch(ArmType armType, int configId, int count)
{
    shop.GiveFreeBatch(armType, configId, count);
}
void GameController::CreateUnitAndUpdateData(Vector3 pos, int configId)
{
    shop.CreateUnitAndUpdateData(pos, configId);
}

// Rebuilds the saved army from where the units stand now, so it has to run after a unit was
// placed, merged or removed, as the drop and merge steps of PrepareDrag do.
void GameController::UpdatePlayerTeamData()
{
    // The units on the grid are the army only in the prepare phase; in a
    // battle they move and fall, after it they are gone.
    if (!preparePage) {
        engine::LogError("UpdatePlayerTeamData outside the prepare phase: the saved army is kept as it is");
        return;
    }
    // Starts empty, so a cell that a unit has left drops out of the save. The key is the cell
    // index; of two units in one cell the later in the team list would replace the earlier.
    std::map<int32_t, PlayerData::BattleUnit> units;
    GridManager* grid = PlayerGrid();
    for (UnitController* u : PlayerTeam()->UnitControllers()) {
        int idx = grid->GetIdx(u->GetNode()->GetPosition());
        // Valid cells run from 0 to MaxCount - 1. A unit outside is left out, and the others are
        // still saved.
        if (idx < 0 || idx >= PlayerData::MaxCount) {
            engine::LogError("player unit " + std::to_string(u->config.Id) + " stands off the grid; not saved");
            continue;
        }
        units[idx] = u->BattleUnit();
    }
    // Stored before the refresh, so that the page is refreshed with the new army in place.
    PlayerData::OnChangeUnits(units);
    RefreshPreparePage();
}

// ---------------------------------------------------------------------------
// Dragging: the Drag machine's steps are PrepareDrag's

bool GameController::IsExistOperation() const
{
    return drag.IsDragging();
}

bool GameController::FindUnit(int index, UnitController*& other)
{
    // The assignment inside the comparison is intended: other is written on every call, and is
    // null when the cell is empty.
    return (other = PrepareDrag::FindUnit(PlayerGrid()->GetIdxs(index))) != nullptr;
}

// This step and those below return nothing: each one answers the Drag machine with an event, and
// that event selects the next state.
void GameController::FindSelectedUnit()
{
    drag.FindSelectedUnit();
}
void GameController::RaiseSelectedUnit()
{
    drag.RaiseSelectedUnit();
}
void GameController::ShowSelectArea()
{
    drag.ShowSelectArea();
}
void GameController::MoveSelectedUnit()
{
    drag.MoveSelectedUnit();
}
void GameController::SetSelectAreaPos()
{
    drag.SetSelectAreaPos();
}
void GameController::HideSelectArea()
{
    drag.HideSelectArea();
}
// Stores the other unit of the drop cell as collidedUnit, which the next two checks and the
// upgrade read, so it must run before them.
void GameController::CheckPutArea()
{
    drag.CheckPutArea();
}
void GameController::CheckCollidedUnit()
{
    drag.CheckCollidedUnit();
}
// The next grade is the config id plus one: for id 3 the step asks whether id 4 exists.
void GameController::CheckUnitLevel()
{
    drag.CheckUnitLevel();
}
void GameController::PutSelectedUnit()
{
    drag.PutSelectedUnit();
}
// Does not save the army, since the unit returns to the cell it was picked from.
void GameController::BackSelectedUnit()
{
    drag.BackSelectedUnit();
}
void GameController::UpgradeUnit()
{
    drag.UpgradeUnit();
}
