#pragma once
// OfflinePage: offers the offline reward (the level reward) once plainly or
// `factor` times for watching a rewarded video. Binds its buttons when it
// first becomes active. Collecting pays through PlayerData, closes the page
// and opens the gold popup, whose closing tells the controller
// (OnReceiveOfflineReward); the close button tells it at once and pays
// nothing. A failed video leaves the page as it is.
#include "ui/framework/BasePage.h"

#include <cstdint>

class OfflinePage : public BasePage {
public:
    int32_t factor = 2; // template value

    void Start() override;
    void OnClickBtnReward1(); // video collect
    void OnClickBtnReward2(); // plain collect
    void OnClickClose();

private:
    void Collect(int32_t times);
    bool done = false;
};
