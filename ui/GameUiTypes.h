#pragma once
// Registers the page framework's component types, after the audio layer's (call after
// engine::RegisterUiTypes, before loading data):
//   PageManager, RewardCanvas, BasePage
//   ItemList    content template
//   ToggleList  slider template content speed; operation Refresh
//   UGUITip     moveSpeed stayTime
//   TipPage     lifeTime; operation Tip (a RewardVideo notice)
//   ISTip       lifeTime; operation Show
//   Loading     time
//   AtlasPage   unSelectColor selectColor itemList toggleList btnClose tabs nameFontSize; OnClickClose
//   SettingPage VolumeSlider VibrateSlider; operation Save
//   DebugUI     btnAddGold btnClearGold btnDebug btnChangeLevel btnCreateUnit btnClearUnit
//               inputLevel inputUnit content panel; Debug AddGold ClearGold ChangeLevel CreateUnit ClearUnit
void RegisterGameUiTypes();
