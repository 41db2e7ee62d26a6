#include "battle/UnitManager.h"

#include "battle/UnitController.h"
#include "engine/Node.h"
#include "engine/Reflection.h"

namespace {
void Collect(const engine::Node& node, std::vector<UnitController*>& out)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const engine::Node* child = node.GetChild(i);
        if (!child->ActiveInHierarchy() || child->IsDestroyed())
            continue;
        if (auto* unit = child->GetComponent<UnitController>()) {
            out.push_back(unit);
            continue;
        }
        Collect(*child, out);
    }
}
} // namespace

std::vector<UnitController*> UnitManager::UnitControllers() const
{
    std::vector<UnitController*> out;
    if (GetNode()->ActiveInHierarchy())
        Collect(*GetNode(), out);
    return out;
}

bool UnitManager::IsAllDead() const
{
    for (UnitController* u : UnitControllers())
        if (u->hp() > 0)
            return false;
    return true;
}

float UnitManager::GetDamageProportion() const
{
    // 32-bit sums as the tables are made for; wrap-around is defined by
    // summing unsigned.
    uint32_t hpSum = 0, maxSum = 0;
    for (UnitController* u : UnitControllers()) {
        hpSum += static_cast<uint32_t>(u->hp());
        maxSum += static_cast<uint32_t>(u->config.Hp);
    }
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
