#pragma once
// The two battlefield sides. Each side object carries a GridManager and, on
// it or below, the side's UnitManager; both are found on first use and kept.
#include "base/MonoSingleton.h"
#include "engine/core/Object.h"

class GridManager;
class UnitController;
class UnitManager;

template <class T> class BattleSide : public MonoSingleton<T> {
public:
    UnitManager* GetUnitManager();
    GridManager* Grid();

private:
    engine::Ref<UnitManager> unitManager;
    engine::Ref<GridManager> grid;
};

class PlayerManager : public BattleSide<PlayerManager> {
public:
    // The player unit whose position lies in cell `index`, in team order;
    // null when none does.
    UnitController* GetUnitController(int index);
    static void Register();
};

class EnemyManager : public BattleSide<EnemyManager> {
public:
    static void Register();
};
