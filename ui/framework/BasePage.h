#pragma once
// BasePage: the base of every page opened through PageManager or
// RewardCanvas. A page is a node tree cloned from the "ui" bundle template
// named like its class; it fills itself in OnOpen from its argument and
// closes by destroying its own node. Page arguments are untyped (std::any):
// a page takes the one type it expects (std::any_cast on a pointer) and
// treats anything else as absent.
#include "assets/ABManager.h"
#include "base/ExceptionTool.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <any>
#include <string>

class BasePage : public engine::Component {
public:
    // Called once, right after the page was cloned.
    virtual void OnOpen(const std::any& arg);

    // The descendant at `path` ("content/btnClose"), or null.
    engine::Node* GetChild(const std::string& path) const;
    static engine::Node* GetChild(engine::Node* from, const std::string& path);
};

namespace page_detail {
// Clones the page template of T under `parent`, calls OnOpen(arg) and returns
// the page as T. A missing template raises "Cannot found asset '<T>'" and
// creates nothing; a template without a BasePage raises "Cannot found
// component 'BasePage' in asset '<T>'" and the clone is removed again.
template <class T> T* OpenPage(engine::Node* parent, const std::any& arg)
{
    const std::string name = assets_detail::TypeName(typeid(T));
    engine::Node* templ = ABManager::I().LoadPageAsset<T>();
    if (!templ)
        ExceptionTool::ThrowException("Cannot found asset '" + name + "'");
    engine::Node* clone = engine::Instantiate(*templ, parent);
    BasePage* page = clone->GetComponent<BasePage>();
    if (!page) {
        engine::DestroyImmediate(clone);
        ExceptionTool::ThrowException("Cannot found component 'BasePage' in asset '" + name + "'");
    }
    page->OnOpen(arg);
    return dynamic_cast<T*>(page);
}
} // namespace page_detail
