#pragma once
// AtlasPage: the unit handbook, opened from the prepare page with
// PageManager::I()->OpenPage<AtlasPage>(). One tab per unit kind (tab i
// lists kind i + 1: melee, then ranged); the grid shows every grade of the
// selected kind in table order, unlocked grades (up to the player's highest
// grade of that kind) with name, hit points, attack and icon, the others with
// their lock icon. Switching tabs re-fills the grid, reusing its nodes.
//
// Binds its widgets in Start (after OpenPage returned, before its first
// frame); closes by destroying its own node. Template nodes: "mask" (tap
// closes), "text" below each tab, and below each grade node "unlock"
// ("txtName", "txtHp", "txtAtk", "imgIcon") and "lock" ("imgIcon").
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "ui/framework/BasePage.h"

#include <string>
#include <vector>

class ArmsConfig;
class ItemList;
class ToggleList;
namespace engine {
class Button;
}

class AtlasPage : public BasePage {
public:
    engine::Color unSelectColor { 0.62f, 0.68f, 0.8f, 1 };
    engine::Color selectColor { 1, 1, 1, 1 };
    engine::Ref<ItemList> itemList;
    engine::Ref<ToggleList> toggleList;
    engine::Ref<engine::Button> btnClose;
    std::vector<std::string> tabs { "Melee", "Ranged" };
    std::vector<const ArmsConfig*> curSelectArms;
    int nameFontSize = 40; // names that do not fit their cell are drawn smaller

    void Start() override;
    void OnClickClose();
    void OnRenderTab(int index, engine::Node* node);
    void OnChangeTab(int index, bool state, engine::Node* node);
    void OnRenderArmsNode(int index, engine::Node* node);

    static void Register();
};
