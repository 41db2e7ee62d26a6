#pragma once
// UnitUnlockPage: presents a unit grade reached for the first time: name,
// icon, hit points and attack, and the gains over the grade below (hidden
// when the grade below has no configuration). Opened with the ArmsConfig of
// the new grade (as GiveUnitPage takes it); "content/btnClose" and "mask"
// close it.
#include "ui/framework/BasePage.h"

class UnitUnlockPage : public BasePage {
public:
    void OnOpen(const std::any& arg) override;
    void OnClickClose();
};
