#pragma once
// Pointer events for user-interface widgets.
//
// Once per frame (its Update, or Process() called by the host) the event
// system lays out the canvases, then reads engine::Input's primary pointer:
//   press   : hit-test at the pointer, topmost graphic first (later canvases
//             and later siblings on top). The first node at or above the hit
//             with an IPointerDownHandler receives OnPointerDown; it (or, if
//             none, the first IPointerClickHandler above the hit) becomes the
//             press target. The selection is cleared unless the first
//             ISelectHandler above the hit is the selected node; an
//             interactable Selectable selects itself on press.
//   drag    : while held, the first IDragHandler above the press hit gets
//             OnBeginDrag once the pointer has moved dragThreshold pixels,
//             then OnDrag every frame the pointer moves.
//   release : the press target gets OnPointerUp; it gets OnPointerClick only
//             if the first IPointerClickHandler above the node under the
//             pointer now is the press target itself. A press and a release
//             in the same frame (a tap) click.
// The topmost hit blocks everything below it even when nothing on it
// handles the event (a shade swallows touches). The selected node receives
// OnUpdateSelected every frame (typing into input fields).
//
// Handlers run on every enabled component of the target node that
// implements the interface. An exception escaping a handler is logged and
// the frame goes on.
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/GameCall.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

namespace engine {

class Graphic;
class Node;

struct RaycastResult {
    Node* node = nullptr;
    Graphic* graphic = nullptr;
    Camera* eventCamera = nullptr;
    Vector2 screenPosition;
};

struct PointerEventData {
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Ref<Node> pointerEnter; // node hit at the last press / move
    Ref<Node> pointerPress; // press target
    Ref<Node> rawPointerPress; // node hit at the press
    Ref<Node> pointerDrag; // drag target
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected() = 0;
};

struct ExecuteEvents {
    // First node at or above `from` with an enabled component implementing H.
    template <class H> static Node* GetEventHandler(Node* from);
    // Calls `fn` on each enabled component of `target` implementing H;
    // returns whether there was one. Exceptions are logged, not thrown.
    template <class H> static bool Execute(Node* target, const std::function<void(H&)>& fn);
    // Execute on GetEventHandler<H>(from); returns the node handled, or null.
    template <class H> static Node* ExecuteHierarchy(Node* from, const std::function<void(H&)>& fn)
    {
        Node* target = GetEventHandler<H>(from);
        if (target)
            Execute<H>(target, fn);
        return target;
    }
};

class EventSystem : public Component {
public:
    int dragThreshold = 10; // pixels

    // The last enabled event system (null when none).
    static EventSystem* current();

    // One frame of pointer processing (see the header comment).
    void Process();
    void Update() override { Process(); }
    void OnEnable() override;
    void OnDisable() override;

    Node* GetCurrentSelectedGameObject() const { return selected.Get(); }
    void SetSelectedGameObject(Node* n);
    // Whether `node` has an enabled component that takes the selected
    // widget's per-frame update (IUpdateSelectedHandler: text fields).
    static bool TakesSelectedUpdates(const Node* node);
    // Whether the pointer is over any hit-testable graphic now.
    bool IsPointerOverGameObject();
    // Whether this frame's press began over a graphic, even one its own
    // click has already removed (a popup closed by a tap in one frame).
    bool PressStartedOverUiThisFrame() const;

    // Every graphic hit at `screenPoint`, topmost first.
    static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // The topmost hit; false when nothing is hit.
    static bool RaycastTopmost(Vector2 screenPoint, RaycastResult& result);

    const PointerEventData& Pointer() const { return pointer; }

private:
    PointerEventData pointer;
    Ref<Node> selected;
    Vector2 lastPosition;
    bool pressed = false;
    long long pressOverUiFrame = -1;
};

// ---- template implementations ------------------------------------------------
} // namespace engine

#include "engine/core/Node.h"

namespace engine {

template <class H> Node* ExecuteEvents::GetEventHandler(Node* from)
{
    for (Node* n = from; n; n = n->GetParent())
        for (auto& c : n->Components())
            if (!c->IsDestroyed() && c->IsEnabled() && dynamic_cast<H*>(c.get()))
                return n;
    return nullptr;
}

template <class H> bool ExecuteEvents::Execute(Node* target, const std::function<void(H&)>& fn)
{
    if (!target)
        return false;
    bool any = false;
    GameCall::Scope scope; // a handler may destroy the target
    auto comps = target->Components(); // handlers may add or remove components
    for (auto& c : comps) {
        if (c->IsDestroying() || !c->IsEnabled())
            continue;
        if (H* h = dynamic_cast<H*>(c.get())) {
            any = true;
            GameCall::Run(c.get(), "UI event handler", [&] { fn(*h); });
        }
    }
    return any;
}

} // namespace engine
