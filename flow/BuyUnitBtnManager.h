#pragma once
// A companion of the prepare page's buy buttons: collects every button below
// its node on first use of Btns() and keeps the array. One instance,
// BuyUnitBtnManager::I().
#include "base/MonoSingleton.h"
#include "engine/ui/Selectable.h"

#include <vector>

class BuyUnitBtnManager : public MonoSingleton<BuyUnitBtnManager> {
public:
    std::vector<engine::Button*> btns;
    const std::vector<engine::Button*>& Btns();
    static void Register();

private:
    bool collected = false;
};
