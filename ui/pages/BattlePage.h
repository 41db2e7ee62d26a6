#pragma once
// BattlePage: shown while the armies fight: the gold the player would hold if
// the battle ended now, and one health strip per army (scaled on x by the
// army's remaining share). Not a BasePage: the controller calls Create() on
// the template (ABManager::I().BattlePagePrefab()), which clones it under
// the PageManager node; the clone is BattlePage::I(). The controller removes
// it by destroying that node.
#include "base/MonoSingleton.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

class BattlePage : public MonoSingleton<BattlePage> {
public:
    engine::Ref<engine::Node> txtGold; // text label
    engine::Ref<engine::Node> enemyHp; // strip scaled on x
    engine::Ref<engine::Node> playerHp; // strip scaled on x

    // Clones this template under the PageManager node; returns the clone.
    BattlePage* Create();
    // Damage shares of both armies: 0 untouched, 1 destroyed.
    void RefreshReward(float enemyDamageProportion, float playerDamageProportion);
    void Start() override;
};
