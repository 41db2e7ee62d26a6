/*
 * Clones its template under the page root and, at each RefreshReward, writes the projected gold
 * and shrinks the two health strips.
 */
#include "ui/pages/BattlePage.h"

#include "base/ExceptionTool.h"
#include "economy/PlayerData.h"
#include "engine/core/World.h"
#include "ui/framework/PageManager.h"
#include "ui/widgets/UITools.h"

BattlePage* BattlePage::Create()
{
    if (!PageManager::I())
        ExceptionTool::ThrowException("Cannot found component 'PageManager' in the scene");
    engine::Node* clone = engine::Instantiate(*GetNode(), PageManager::I()->GetNode());
    return clone->GetComponent<BattlePage>();
}

void BattlePage::Start()
{
    RefreshReward(0, 0);
}

// The label adds the reward for the current enemy damage to the gold already held. An enemy share
// of 0.25 leaves that strip at 0.75.
void BattlePage::RefreshReward(float enemyDamageProportion, float playerDamageProportion)
{
    BigDecimal gold = PlayerData::GetCurReward(BigDecimal(enemyDamageProportion)) + PlayerData::gold();
    UITools::SetGoldText(txtGold.Get(), gold);
    if (enemyHp)
        enemyHp->SetLocalScale({ 1 - enemyDamageProportion, 1, 1 });
    if (playerHp)
        playerHp->SetLocalScale({ 1 - playerDamageProportion, 1, 1 });
}
