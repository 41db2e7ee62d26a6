#pragma once
// UGUITip: a floating text notice. Tip(content) clones the built-in template
// "UI/UGUITip" under the first canvas of the scene at a third of the canvas
// height; the notice stands still for stayTime seconds, then rises at
// moveSpeed canvas units per second and destroys itself once above the
// canvas. A new notice makes the previous one start rising at once. The
// text is broken at spaces to fit the template's label; the shipped
// template carries a canvas of its own that draws above the pages.
// The template, canvas node and canvas rectangle are found on first use and
// kept (found again when the canvas is gone).
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>

class UGUITip : public engine::Component {
public:
    float moveSpeed = 200;
    float stayTime = 2;
    float curStayTime = 0;

    static void Tip(const std::string& content);
    // Shows every save notice (SaveNotice) with Tip from now on, the one
    // waiting first: subscribes to the game event OnSaveNotice. Returns the
    // subscription's token (GameEvent::RemoveEvent ends it).
    static int ShowSaveNotices();
    void Update() override;

    // Drops the class-wide cache (tests that rebuild the world).
    static void ResetCache();

private:
    static inline std::shared_ptr<const engine::Node> tipTemplate;
    static inline engine::Ref<engine::Node> canvasNode;
    static inline engine::Ref<engine::RectTransform> canvasRect;
    static inline engine::Ref<UGUITip> current;
};
