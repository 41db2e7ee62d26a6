#pragma once
// One side's team: the units living under this component's node. Keeps no
// list: every question looks at the units there now, in hierarchy order
// (depth first, children in sibling order), active nodes only. Dead units
// stay (hp 0) until Clear and take part in every query.
#include "engine/core/Component.h"

#include <functional>

#include <vector>

class UnitController;

class UnitManager : public engine::Component {
public:
    // A new array of the units in team order. A unit's own subtree (its
    // model) is not searched for further units.
    std::vector<UnitController*> UnitControllers() const;
    // Calls `visit` for each unit in team order until it returns false
    // (the same walk as UnitControllers, without the array). Returns false
    // when stopped early.
    bool ForEachUnit(const std::function<bool(UnitController*)>& visit) const;
    bool IsAllDead() const;
    // 1 - (sum of hp) / (sum of configured Hp), 32-bit sums, single precision;
    // 1 for a team without units (nothing of it is left standing).
    float GetDamageProportion() const;
    // Removes every unit at once (with its HP bar and reward number).
    void Clear();
    void HideBlood();

    static void Register();
};
