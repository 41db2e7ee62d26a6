/*
 * Finds each side's unit team and grid on demand and keeps them, and looks up a player unit by the
 * grid cell it stands in.
 */
#include "battle/Sides.h"

#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "field/GridManager.h"

template <class T> UnitManager* BattleSide<T>::GetUnitManager()
{
    if (!unitManager)
        unitManager = this->GetNode()->template GetComponentInChildren<UnitManager>(true);
    return unitManager.Get();
}

template <class T> GridManager* BattleSide<T>::Grid()
{
    if (!grid)
        grid = this->GetNode()->template GetComponent<GridManager>();
    return grid.Get();
}

// The template's bodies are visible only in this file, so both sides are instantiated here for
// other files to link against.
template class BattleSide<PlayerManager>;
template class BattleSide<EnemyManager>;

UnitController* PlayerManager::GetUnitController(int index)
{
    UnitManager* team = GetUnitManager();
    GridManager* g = Grid();
    if (!team || !g)
        return nullptr;
    // Cells are worked out from live positions; when two units share one, the first in team order
    // wins.
    for (UnitController* u : team->UnitControllers())
        if (g->GetIdx(u->GetNode()->GetPosition()) == index)
            return u;
    return nullptr;
}

void PlayerManager::Register()
{
    engine::RegisterType<PlayerManager>("PlayerManager");
}
void EnemyManager::Register()
{
    engine::RegisterType<EnemyManager>("EnemyManager");
}
