#pragma once
// FlyDragonPage: offers the flying dragon's bonus (PlayerData::FlyDragonReward)
// for watching a rewarded video. Opened under RewardCanvas; binds its buttons
// when it first becomes active. A watched video pays, closes the page and
// opens the gold popup under RewardCanvas, whose closing tells the controller
// (OnReceiveFlyDragonReward). Closing pays nothing and tells nobody.
// "content/btnCollect" is looked up but has no action.
#include "ui/framework/BasePage.h"

class FlyDragonPage : public BasePage {
public:
    void Start() override;
    void OnClickBtnReward1(); // video collect
    void OnClickClose();

private:
    bool done = false;
};
