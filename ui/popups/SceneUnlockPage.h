#pragma once
// SceneUnlockPage: announces a new battle scene with the current level's big
// icon. "content/btnClose" and "mask" close it. No argument.
#include "ui/framework/BasePage.h"

class SceneUnlockPage : public BasePage {
public:
    void OnOpen(const std::any& arg) override;
    void OnClickClose();
};
