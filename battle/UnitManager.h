#pragma once
// One side's team: the units living under this component's node. Every
// question looks at the units there now, in hierarchy order (depth first,
// children in sibling order), active nodes only. Dead units stay (hp 0)
// until Clear and take part in every query. The walk's result is kept until
// the team's own subtree changes (Node::SubtreeRevision), so the 600 target
// searches of a big battle's first frame walk the tree once, not 600 times,
// and skill bodies or HP bars coming and going elsewhere do not undo it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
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
    // when stopped early. `visit` only reads: it must not change node trees.
    bool ForEachUnit(const std::function<bool(UnitController*)>& visit) const;
    // The units in team order, the kept walk itself (no copy, no call per
    // unit): for loops run every frame. Valid until the next change of a
    // node tree; the loop must not change one.
    const std::vector<UnitController*>& Units() const;
    // One team unit and its world position, as GetNode()->GetPosition() gives it.
    struct UnitPlace {
        UnitController* unit;
        engine::Vector3 position;
    };
    // The units in team order with their world positions, kept in one array
    // until the team's subtree or any transform changes (engine::TransformRevision):
    // the first frame of a big battle has 600 target searches over the same
    // places. Valid until the next change of a tree or a transform.
    const std::vector<UnitPlace>& Places() const;
    bool IsAllDead() const;
    // 1 - (sum of hp) / (sum of configured Hp), 32-bit sums, single precision;
    // 1 for a team without units (nothing of it is left standing).
    float GetDamageProportion() const;
    // Removes every unit at once (with its HP bar and reward number).
    void Clear();
    void HideBlood();

    static void Register();

private:
    mutable std::vector<UnitController*> units; // the last walk's result
    mutable std::uint64_t unitsRevision = UINT64_MAX; // SubtreeRevision of that walk
    mutable std::vector<UnitPlace> places; // the units with their positions
    mutable std::uint64_t placesTree = UINT64_MAX; // SubtreeRevision of `places`
    mutable std::uint64_t placesTransforms = UINT64_MAX; // TransformRevision of `places`
};

// Sets both teams fighting: every unit of `players` takes `enemies` as its
// foes, then every unit of `enemies` takes `players`, in team order (the
// order decides the battle's random draws, so it must not change). The
// battle scene's skill pools are emptied first (SkillManager::ClearPools):
// the fight is the same whether the scene fought before or not.
void SetTeamsFighting(UnitManager* players, UnitManager* enemies);
