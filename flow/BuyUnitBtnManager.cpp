/*
 * Gathers the buttons below its node once and returns the same list on each later call.
 */
#include "flow/BuyUnitBtnManager.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

const std::vector<engine::Button*>& BuyUnitBtnManager::Btns()
{
    // A separate flag marks the search as done, so even an empty result is kept.
    if (!collected) {
        btns = GetNode()->GetComponentsInChildren<engine::Button>(true);
        collected = true;
    }
    return btns;
}

void BuyUnitBtnManager::Register()
{
    engine::RegisterType<BuyUnitBtnManager>("BuyUnitBtnManager");
}
