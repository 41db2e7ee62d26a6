/*
 * Places one pointing hand over the interface. Awake publishes the component and caches its
 * rectangle; after that either Show overload activates the node and positions it, and Hide
 * deactivates it again.
 */
#include "tutorial/GuideFinger.h"

#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

GuideFinger* GuideFinger::Instance()
{
    return instance.Get();
}

void GuideFinger::Awake()
{
    instance = engine::Ref<GuideFinger>(this);
    rectTransform = engine::Ref<engine::RectTransform>(GetNode()->GetComponent<engine::RectTransform>());
    GetNode()->SetActive(false);
}

void GuideFinger::Show(engine::RectTransform* rect)
{
    GetNode()->SetActive(true);
    engine::RectTransform* own = rectTransform.Get();
    if (!rect || !own) {
        engine::LogError("GuideFinger: nothing to point at (no target rectangle or no own rectangle)");
        return;
    }
    // The world position comes first, because the offset below is added to the anchored position
    // that results from it. For a centred rect 200 wide and 80 high, XMax() is 100 and y is -40,
    // so the finger moves 100 right and 40 down.
    GetNode()->SetPosition(rect->GetNode()->GetPosition());
    const engine::Rect r = rect->GetRect();
    own->SetAnchoredPosition(own->GetAnchoredPosition() + engine::Vector2 { r.XMax(), r.y });
}

void GuideFinger::Show(engine::Node* target)
{
    GetNode()->SetActive(true);
    engine::RectTransform* own = rectTransform.Get();
    engine::Camera* camera = engine::Camera::main();
    if (!target || !own || !camera) {
        engine::LogError("GuideFinger: nothing to point at (no target, own rectangle or main camera)");
        return;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(target->GetPosition() + engine::Vector3 { 1, -1, 0 });
    engine::RectTransform* parent = own->ParentRect();
    // Starts as the raw screen point, which is used as it is when the finger has no parent
    // rectangle.
    engine::Vector2 local { screen.x, screen.y };
    if (parent)
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent, { screen.x, screen.y }, nullptr, local);
    own->SetAnchoredPosition(local);
}

void GuideFinger::Hide()
{
    GetNode()->SetActive(false);
}

void GuideFinger::Register()
{
    engine::RegisterType<GuideFinger>("GuideFinger").Method("Hide", &GuideFinger::Hide);
}
