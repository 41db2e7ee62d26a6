#pragma once
// PageManager: the scene root under which ordinary pages (and the
// template-created BattlePage, RewardPage and SettingPage) are placed.
// One instance, PageManager::I(). There is no page stack: what is open is
// whatever page nodes are under the root.
//   auto* page = PageManager::I()->OpenPage<PreparePage>();
#include "base/MonoSingleton.h"
#include "ui/framework/BasePage.h"

class PageManager : public MonoSingleton<PageManager> {
public:
    // Clones the page template of T under this node and opens it (see
    // page_detail::OpenPage). Never looks for an existing page.
    template <class T> T* OpenPage(const std::any& arg = {}) { return page_detail::OpenPage<T>(GetNode(), arg); }
};
