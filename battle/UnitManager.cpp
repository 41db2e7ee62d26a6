#include "battle/UnitManager.h"

#include "battle/SkillManager.h"
#include "battle/UnitController.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

#include <cassert>

namespace {
bool Walk(const engine::Node& node, const std::function<bool(UnitController*)>& visit)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const engine::Node* child = node.GetChild(i);
        if (!child->ActiveInHierarchy() || child->IsDestroyed())
            continue;
        if (auto* unit = child->GetComponent<UnitController>()) {
            if (!visit(unit))
                return false;
            continue; // a unit's own subtree (its model) holds no further units
        }
        if (!Walk(*child, visit))
            return false;
    }
    return true;
}
} // namespace

const std::vector<UnitController*>& UnitManager::Units() const
{
    const std::uint64_t now = GetNode()->SubtreeRevision();
    if (unitsRevision != now) {
        units.clear();
        if (GetNode()->ActiveInHierarchy())
            Walk(*GetNode(), [this](UnitController* u) {
                units.push_back(u);
                return true;
            });
        unitsRevision = now;
    }
    return units;
}

const std::vector<UnitManager::UnitPlace>& UnitManager::Places() const
{
    const std::uint64_t tree = GetNode()->SubtreeRevision();
    const std::uint64_t transforms = engine::TransformRevision();
    if (placesTree != tree || placesTransforms != transforms) {
        const std::vector<UnitController*>& list = Units();
        places.clear();
        places.reserve(list.size());
        for (UnitController* u : list)
            places.push_back({ u, u->GetNode()->GetPosition() });
        placesTree = tree;
        placesTransforms = transforms;
    }
    return places;
}

bool UnitManager::ForEachUnit(const std::function<bool(UnitController*)>& visit) const
{
    // Visits only read: one that changed a tree would leave the kept list
    // behind what a walk sees.
    [[maybe_unused]] const std::uint64_t revision = engine::TreeRevision();
    const std::vector<UnitController*>& list = Units();
    for (UnitController* u : list) {
        if (!visit(u))
            return false;
        assert(engine::TreeRevision() == revision && "a team visit changed a node tree");
    }
    return true;
}

std::vector<UnitController*> UnitManager::UnitControllers() const
{
    return Units();
}

bool UnitManager::IsAllDead() const
{
    // Once per frame for each side: stops at the first living unit.
    return ForEachUnit([](UnitController* u) { return u->hp() <= 0; });
}

float UnitManager::GetDamageProportion() const
{
    // 32-bit sums as the tables are made for; wrap-around is defined by
    // summing unsigned.
    uint32_t hpSum = 0, maxSum = 0;
    ForEachUnit([&](UnitController* u) {
        hpSum += static_cast<uint32_t>(u->hp());
        maxSum += static_cast<uint32_t>(u->config.Hp);
        return true;
    });
    // A team without units (or without hit points) has nothing left standing:
    // all of it is destroyed, as IsAllDead says.
    if (static_cast<int32_t>(maxSum) == 0)
        return 1.0f;
    return 1.0f - static_cast<float>(static_cast<int32_t>(hpSum)) / static_cast<float>(static_cast<int32_t>(maxSum));
}

void UnitManager::Clear()
{
    for (UnitController* u : UnitControllers())
        u->Remove();
}

void UnitManager::HideBlood()
{
    for (UnitController* u : UnitControllers())
        u->HideBlood();
}

void UnitManager::Register()
{
    engine::RegisterType<UnitManager>("UnitManager")
        .Method("Clear", &UnitManager::Clear)
        .Method("HideBlood", &UnitManager::HideBlood);
}

void SetTeamsFighting(UnitManager* players, UnitManager* enemies)
{
    if (SkillManager* skills = SkillManager::Instance())
        skills->ClearPools();
    for (UnitController* u : players->UnitControllers())
        u->Battle(enemies);
    for (UnitController* u : enemies->UnitControllers())
        u->Battle(players);
}
