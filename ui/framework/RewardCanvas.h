#pragma once
// RewardCanvas: a second, independent page root (the flying-dragon reward
// page and its gold popup). One instance, RewardCanvas::I().
#include "base/MonoSingleton.h"
#include "ui/framework/BasePage.h"

class RewardCanvas : public MonoSingleton<RewardCanvas> {
public:
    template <class T> T* OpenPage(const std::any& arg = {}) { return page_detail::OpenPage<T>(GetNode(), arg); }
};
