#pragma once
// PreparePage: the screen of the prepare phase. Gold, the level label, the
// ten-step progress strip with the icons of this level and the level ten
// ahead, the buy buttons of both unit kinds with their prices, their free
// (rewarded video) twins with the number of units they give, the battle
// button, and the settings and handbook buttons.
//
// The controller opens it with PageManager::I()->OpenPage<PreparePage>() at
// each level set-up, calls Refresh() after every change of gold, units or
// level, and destroys it when the battle starts. Buttons reach the controller
// through GameControllerApi (looked up at the tap; none installed: logged and
// skipped). All displayed values are written by Refresh from PlayerData; the
// page keeps no game state. The level guides call the four hooks by name.
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "ui/framework/BasePage.h"

#include <string>

class PreparePage : public BasePage {
public:
    std::string lblLevel = "Level"; // template value
    std::string x = "X"; // template value, before the free count

    // Found by path when the page opens; empty before.
    engine::Ref<engine::Node> mask; // shade over the page while a guide points at one button
    engine::Ref<engine::Node> txtPass; // level label
    engine::Ref<engine::Node> txtGold; // gold label
    engine::Ref<engine::Node> progress; // the ten-step strip (ItemList)
    engine::Ref<engine::Node> btnRemote; // buy a ranged unit for gold
    engine::Ref<engine::Node> btnRemoteFree; // ranged units for a video
    engine::Ref<engine::Node> btnMelee; // buy a melee unit for gold
    engine::Ref<engine::Node> btnMeleeFree; // melee units for a video
    engine::Ref<engine::Node> btnBattle; // start the battle
    engine::Ref<engine::Node> btnSet; // open the settings
    engine::Ref<engine::Node> btnAtlas; // open the handbook
    engine::Ref<engine::Node> txtRemote; // ranged price
    engine::Ref<engine::Node> txtMelee; // melee price
    engine::Ref<engine::Node> icon1; // icon of this level
    engine::Ref<engine::Node> icon2; // icon of the level ten ahead
    engine::Ref<engine::Node> txtRemoteCount; // units a ranged video gives
    engine::Ref<engine::Node> txtMeleeCount; // units a melee video gives

    void OnOpen(const std::any& arg) override;
    void Refresh();
    void OnRenderProgress(int index, engine::Node* node);
    void OnClickSet();
    void OnClickAtlas();

    // Guide hooks.
    void ShowBattleBtn();
    void ShowRemoteBtn();
    void AllHide();
    void ShowMeleeBtn();

    // Steps of the progress strip at `level`: level mod 10, or 10 when that is 0.
    static int ProgressCount(int level);
};
