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
#include "ui/framework/BasePage.h"

#include <string>

class PreparePage : public BasePage {
public:
    std::string lblLevel = "Level"; // template value
    std::string x = "X"; // template value, before the free count

    engine::Node* mask = nullptr;
    engine::Node* txtPass = nullptr;
    engine::Node* txtGold = nullptr;
    engine::Node* progress = nullptr;
    engine::Node* btnRemote = nullptr;
    engine::Node* btnRemoteFree = nullptr;
    engine::Node* btnMelee = nullptr;
    engine::Node* btnMeleeFree = nullptr;
    engine::Node* btnBattle = nullptr;
    engine::Node* btnSet = nullptr;
    engine::Node* btnAtlas = nullptr;
    engine::Node* txtRemote = nullptr;
    engine::Node* txtMelee = nullptr;
    engine::Node* icon1 = nullptr;
    engine::Node* icon2 = nullptr;
    engine::Node* txtRemoteCount = nullptr;
    engine::Node* txtMeleeCount = nullptr;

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
