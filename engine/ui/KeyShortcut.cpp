/*
 * Turns Esc, Space and Enter into button presses. Enabled shortcuts sit in a shared static list in
 * the order they were enabled; ProcessKeys chooses the action, asks Target for a button and
 * presses it. Target finds that button by casting at its centre, as a pointer would.
 */
#include "engine/ui/KeyShortcut.h"

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace engine {

std::vector<KeyShortcut*>& KeyShortcut::Live()
{
    static std::vector<KeyShortcut*> live;
    return live;
}

void KeyShortcut::OnEnable()
{
    Live().push_back(this);
}

void KeyShortcut::OnDisable()
{
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Button* KeyShortcut::Target(Action action)
{
    // Brings layout up to date first, since the corners read below decide where the ray is cast.
    Canvas::ForceUpdateCanvases();
    Button* best = nullptr;
    for (KeyShortcut* k : Live()) {
        if (!(action == Action::Cancel ? k->cancel : k->submit) || !k->IsActiveAndEnabled() || k->IsDestroying())
            continue;
        Node* node = k->GetNode();
        Button* button = node->GetComponent<Button>();
        RectTransform* rect = node->GetComponent<RectTransform>();
        if (!button || !rect || !button->IsInteractable() || !button->IsActiveAndEnabled())
            continue;
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        // Corners 0 and 2 are opposite, so their midpoint is the centre even when the rect is
        // rotated.
        Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        Canvas* canvas = nullptr;
        // Finds the nearest canvas, whose root supplies the camera for the projection.
        for (Node* n = node; n && !canvas; n = n->GetParent())
            canvas = n->GetComponent<Canvas>();
        Camera* camera = canvas && canvas->RootCanvas() ? canvas->RootCanvas()->EventCamera() : nullptr;
        Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, centre);
        RaycastResult hit;
        if (!EventSystem::RaycastTopmost(screen, hit))
            continue;
        // The tap would reach this button only when it is the first click
        // handler above what lies on top at its centre.
        if (ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.node) != node)
            continue;
        // The loop goes on, so a later entry replaces an earlier one and the last enabled wins.
        best = button;
    }
    return best;
}

bool KeyShortcut::ProcessKeys()
{
    bool cancel = Input::GetKeyDown(Input::KeyEscape);
    bool submit = Input::GetKeyDown(Input::KeySpace) || Input::GetKeyDown(Input::KeyReturn);
    if (!cancel && !submit)
        return false;
    if (EventSystem* es = EventSystem::current())
        if (Node* sel = es->GetCurrentSelectedGameObject())
            if (ExecuteEvents::GetEventHandler<IUpdateSelectedHandler>(sel))
                return false; // a text field has the keys
    // If both kinds of key go down in one frame, Esc wins and submit is not tried, even when
    // cancel has no target.
    Button* target = Target(cancel ? Action::Cancel : Action::Submit);
    if (!target)
        return false;
    target->Press();
    return true;
}

} // namespace engine
