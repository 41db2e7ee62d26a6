#pragma once
// GiveUnitPage: hands over the level's gift units. Opened with the ArmsConfig
// of the gift (a value or a non-null const ArmsConfig*; anything else raises
// GameException in OnOpen). Both "content/btnCollect" and "content/btnClose"
// close the page and call the controller's ReceiveGiveUnit, once.
#include "economy/ArmsConfig.h"
#include "ui/framework/BasePage.h"

class GiveUnitPage : public BasePage {
public:
    void OnOpen(const std::any& arg) override;
    void OnClick();

    // The ArmsConfig a page argument carries, or null.
    static const ArmsConfig* ArmsArg(const std::any& arg);

private:
    bool done = false;
};
