#pragma once
// Registers the game's pages and popups (called by RegisterGameUiTypes):
//   PreparePage     lblLevel x; Refresh OnClickSet OnClickAtlas ShowBattleBtn ShowRemoteBtn AllHide ShowMeleeBtn
//   BattlePage      txtGold enemyHp playerHp
//   AnimationPage
//   RewardPage      doubleRewardBtn rewardBtn winImg failedImg txtReward txtBtnReward arrow speed multiples
//                   winSound failSound delayTime; Stop ClickRewardBtn0 ClickRewardBtn1
//   PopupPage       lifeTime clip; Close
//   OfflinePage     factor; OnClickBtnReward1 OnClickBtnReward2 OnClickClose
//   FlyDragonPage   OnClickBtnReward1 OnClickClose
//   GiveUnitPage    OnClick
//   UnitUnlockPage  OnClickClose
//   SceneUnlockPage OnClickClose
//   PagePreview     framesPerPage background (developer scene PagePreview/Main)
void RegisterGamePageTypes();
