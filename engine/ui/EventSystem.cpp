/*
 * Turns the primary pointer's state into handler calls on widgets and keeps the current selection.
 * Process runs press, drag and release as three blocks in that order, sharing `pointer` and
 * `pressed`, so a tap that starts and ends within one frame passes through all of them. Hit tests
 * walk the canvases and their graphics backwards from draw order and rely on the caller having
 * brought the layout up to date. Handlers may destroy nodes or change the selection, so targets
 * are held as Refs and read again after calls that could have altered them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyShortcut.h"

#include <algorithm>

namespace engine {

namespace {
// Enabled event systems, most recent last (Refs: a world torn down without
// callbacks leaves only empty entries behind).
std::vector<Ref<EventSystem>>& Systems()
{
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}
} // namespace

EventSystem* EventSystem::current()
{
    auto& s = Systems();
    // Only dead entries at the back are dropped here, enough to reach the latest live system;
    // those further down go at the next enable or disable.
    while (!s.empty() && !s.back().Get())
        s.pop_back();
    return s.empty() ? nullptr : s.back().Get();
}

void EventSystem::OnEnable()
{
    // Removing this system before appending it keeps it in the list once and makes a re-enabled
    // system the current one.
    std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r.Get() || r.Get() == this; });
    Systems().emplace_back(this);
}

void EventSystem::OnDisable()
{
    std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r.Get() || r.Get() == this; });
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results)
{
    results.clear();
    auto canvases = Canvas::DrawOrder();
    std::vector<Graphic*> graphics;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // A canvas that takes no events is passed over entirely, so the pointer reaches the
        // canvases beneath it.
        if (!canvas->receivesEvents)
            continue;
        Camera* cam = canvas->EventCamera();
        graphics.clear();
        canvas->GraphicsInOrder(graphics);
        // Both loops run from top to bottom, which is what lets RaycastTopmost take the first
        // result.
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
            if ((*g)->Raycast(screenPoint, cam))
                results.push_back({ (*g)->GetNode(), *g, cam, screenPoint });
    }
}

bool EventSystem::RaycastTopmost(Vector2 screenPoint, RaycastResult& result)
{
    std::vector<RaycastResult> all;
    RaycastAll(screenPoint, all);
    if (all.empty())
        return false;
    result = all.front();
    return true;
}

bool EventSystem::IsPointerOverGameObject()
{
    // Unlike the raycasts, this brings the layout up to date itself, so each call costs a full
    // layout of the active root canvases.
    Canvas::ForceUpdateCanvases();
    Vector3 p = Input::mousePosition();
    RaycastResult r;
    return RaycastTopmost({ p.x, p.y }, r);
}

void EventSystem::SetSelectedGameObject(Node* n)
{
    Node* old = selected.Get();
    if (old == n)
        return;
    // The new selection is stored before any handler runs, so OnDeselect already sees it. That
    // handler may select something else, hence the check before OnSelect: a node that has lost the
    // selection again is not told it was selected.
    selected = Ref<Node>(n);
    if (old)
        ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (n && selected.Get() == n)
        ExecuteEvents::Execute<ISelectHandler>(n, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::PressStartedOverUiThisFrame() const
{
    // Comparing frame numbers makes the answer expire by itself on the next frame; -1 marks a
    // press that hit nothing.
    return pressOverUiFrame >= 0 && pressOverUiFrame == Time::frameCount;
}

bool EventSystem::TakesSelectedUpdates(const Node* node)
{
    if (!node)
        return false;
    for (const auto& c : node->Components())
        if (!c->IsDestroying() && c->IsEnabled() && dynamic_cast<const IUpdateSelectedHandler*>(c.get()))
            return true;
    return false;
}

void EventSystem::Process()
{
    GameCall::Scope scope; // handlers may destroy what the pointer is over
    // Layout is brought up to date only for the frames that look under the
    // pointer (press, release) or hand a selected widget its update: laying
    // out every canvas each frame was most of a battle frame's cost. A
    // pressed button stays selected but takes no updates (only text fields
    // do), so it does not count.
    if (Input::GetMouseButtonDown(0) || (pressed && Input::GetMouseButtonUp(0)) || TakesSelectedUpdates(selected.Get()))
        Canvas::ForceUpdateCanvases();
    Vector3 mp = Input::mousePosition();
    Vector2 pos { mp.x, mp.y };
    PointerEventData& e = pointer;
    e.delta = pos - lastPosition;
    e.position = pos;
    lastPosition = pos;

    if (Input::GetMouseButtonDown(0)) {
        RaycastResult hit;
        bool any = RaycastTopmost(pos, hit);
        Node* over = any ? hit.node : nullptr;
        e.pressPosition = pos;
        // The pointer may have jumped here from where the last touch ended, and that distance must
        // not count as drag movement.
        e.delta = { 0, 0 };
        e.pointerEnter = Ref<Node>(over);
        e.enterEventCamera = hit.eventCamera;
        e.pressEventCamera = hit.eventCamera;
        e.eligibleForClick = true;
        e.dragging = false;
        e.rawPointerPress = Ref<Node>(over);
        pressOverUiFrame = over ? Time::frameCount : -1;

        Node* selectTarget = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
        // Clearing comes before OnPointerDown, so a selection made by that handler survives the
        // press.
        if (selectTarget != selected.Get())
            SetSelectedGameObject(nullptr);

        Node* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        if (!press)
            press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        e.pointerPress = Ref<Node>(press);
        e.pointerDrag = Ref<Node>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
        pressed = true;
    }

    // The release frame is included so that the last movement still reaches the drag target before
    // the drag ends.
    if (pressed && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))) {
        Node* drag = e.pointerDrag.Get();
        if (drag) {
            // With the default threshold of 10, moving from (100, 100) to (106, 108) is a distance
            // of exactly 10 and starts the drag. From then on it stays a drag until release, even
            // if the pointer returns to its start.
            if (!e.dragging && Distance(pos, e.pressPosition) >= float(dragThreshold)) {
                e.dragging = true;
                ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
                // A drag that belongs to another node cancels the pending click.
                if (e.pointerPress.Get() != drag) {
                    if (Node* p = e.pointerPress.Get())
                        ExecuteEvents::Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
                    e.eligibleForClick = false;
                    // The press target has just had its OnPointerUp, and clearing it keeps the
                    // release block from sending a second one. When the drag target is the press
                    // target itself, this branch is skipped and a release over it still clicks.
                    e.pointerPress.Reset();
                }
            }
            // The target is read again because OnBeginDrag may have destroyed it. The first OnDrag
            // can follow in the same frame.
            if (e.dragging && (e.delta.x != 0 || e.delta.y != 0))
                if (Node* d = e.pointerDrag.Get())
                    ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(e); });
        }
    }

    if (pressed && Input::GetMouseButtonUp(0)) {
        RaycastResult hit;
        bool any = RaycastTopmost(pos, hit);
        Node* over = any ? hit.node : nullptr;
        Node* press = e.pointerPress.Get();
        if (press)
            ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        Node* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // OnPointerUp may have destroyed the target, so it is read again before the click is
        // decided.
        press = e.pointerPress.Get();
        if (press && press == clickTarget && e.eligibleForClick && !press->IsDestroying()) {
            ++e.clickCount;
            ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        }
        // The order at release is up, click, end of drag. The dragging flag stays set through all
        // three, so handlers can tell a drag's release from a plain one.
        if (e.dragging)
            if (Node* d = e.pointerDrag.Get())
                ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        e.dragging = false;
        e.eligibleForClick = false;
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
        e.pointerDrag.Reset();
        e.pointerEnter = Ref<Node>(over);
        pressed = false;
    }

    // The selection is read here, after the pointer blocks, so a widget selected by this frame's
    // press gets its first update at once.
    if (Node* sel = selected.Get(); TakesSelectedUpdates(sel))
        ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
    // One event system answers the keys, also when several scenes bring one.
    if (current() == this)
        KeyShortcut::ProcessKeys();
}

} // namespace engine
