/*
 * Fits user-interface canvases to the display and works out which of them draw, in what order, and
 * with which graphics. UpdateCanvas sizes a root canvas and lays out its whole subtree in one
 * pass; DrawOrder then picks the canvases that draw on their own, and GraphicsInOrder lists the
 * contents of one through WalkDrawn. Questions about roots walk the parent links afresh on each
 * call, so no cached root can go stale when nodes move. Rects are only as fresh as the last layout
 * pass, so ForceUpdateCanvases has to run before anything reads them.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const
{
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0 ? scaleFactor : 1;
    // The logarithms below need positive ratios, so an unset reference or an empty screen falls
    // back to a factor of 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    // Blending exponents instead of ratios lets a doubled width and a halved height cancel out at
    // match 0.5. A 2160 x 1920 screen against 1080 x 1920 gives lw = 1 and lh = 0, so match 0
    // returns 2, match 1 returns 1 and match 0.5 returns about 1.41.
    float lw = std::log2(float(screenWidth) / referenceResolution.x);
    float lh = std::log2(float(screenHeight) / referenceResolution.y);
    return std::pow(2.0f, Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

bool Canvas::IsRootCanvas() const
{
    for (Node* p = node ? node->GetParent() : nullptr; p; p = p->GetParent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}

Canvas* Canvas::RootCanvas()
{
    Canvas* root = this;
    for (Node* p = node ? node->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* c = p->GetComponent<Canvas>())
            root = c;
    return root;
}

Canvas* Canvas::DrawRoot()
{
    if (overrideSorting || IsRootCanvas())
        return this;
    // Not being a root proves that there is a node with a canvas above it, so node needs no null
    // check and the walk ends at the root at the latest.
    for (Node* p = node->GetParent(); p; p = p->GetParent())
        if (auto* c = p->GetComponent<Canvas>())
            if (c->overrideSorting || c->IsRootCanvas())
                return c;
    return this;
}

float Canvas::ScaleFactor() const
{
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (auto* scaler = root->node->GetComponent<CanvasScaler>())
        return scaler->ComputeScaleFactor(Display::width, Display::height);
    return 1;
}

RectTransform* Canvas::Rect() const
{
    return node ? node->GetComponent<RectTransform>() : nullptr;
}

Camera* Canvas::EventCamera() const
{
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera)
        return root->worldCamera.Get();
    return nullptr;
}

void Canvas::UpdateCanvas()
{
    RectTransform* rt = Rect();
    if (!rt)
        rt = node->AddComponent<RectTransform>();
    if (IsRootCanvas()) {
        float s = ScaleFactor();
        if (s <= 0)
            s = 1;
        // The size is divided by s and the node scaled by s, so the two cancel out to the display
        // size: 1080 x 1920 pixels at s = 2 become 540 x 960 units.
        rt->anchorMin = rt->anchorMax = rt->pivot = { 0.5f, 0.5f };
        rt->anchoredPosition = { 0, 0 };
        rt->sizeDelta = { float(Display::width) / s, float(Display::height) / s };
        node->SetRotation(Quaternion::Identity());
        node->SetLocalScale({ s, s, s });
        node->SetPosition({ float(Display::width) * 0.5f, float(Display::height) * 0.5f, 0 });
    }
    // Pre-order: parents are placed (and arrange their children) before
    // their children read their rects.
    node->Visit([](Node& n) {
        if (auto* r = n.GetComponent<RectTransform>())
            r->ApplyLayout();
        if (auto* row = n.GetComponent<HorizontalLayoutGroup>())
            row->Arrange();
        if (auto* grid = n.GetComponent<GridLayoutGroup>())
            grid->Arrange();
    });
}

void Canvas::ForceUpdateCanvases()
{
    World* w = World::Current();
    if (!w)
        return;
    // Nested canvases are left out because their root's pass already visits them.
    for (Canvas* c : w->FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas())
            c->UpdateCanvas();
}

std::vector<Canvas*> Canvas::DrawOrder()
{
    std::vector<Canvas*> out;
    World* w = World::Current();
    if (!w)
        return out;
    for (Canvas* c : w->FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && !c->IsDestroying() && c->DrawRoot() == c)
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        // The mode comes from the root, so a nested canvas stays in its root's group, while
        // sortingOrder is its own. Ties keep the order of the search, which is why the sort must
        // be stable.
        RenderMode ma = a->RootCanvas()->renderMode, mb = b->RootCanvas()->renderMode;
        if (ma != mb)
            return ma == RenderMode::ScreenSpaceCamera;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void Canvas::WalkDrawn(const std::function<void(Node&)>& enter, const std::function<void(Node&)>& leave)
{
    std::function<void(Node&)> walk = [&](Node& n) {
        if (!n.ActiveInHierarchy() || n.IsDestroying())
            return;
        // The starting canvas is exempt; otherwise one with overrideSorting would stop at itself
        // and draw nothing.
        if (&n != node)
            if (auto* c = n.GetComponent<Canvas>(); c && (!c->IsEnabled() || c->overrideSorting))
                return;
        enter(n);
        for (int i = 0; i < n.ChildCount(); ++i)
            walk(*n.GetChild(i));
        if (leave)
            leave(n);
    };
    walk(*node);
}

// Appends to `out` without clearing it, so a caller that reuses the vector empties it first.
void Canvas::GraphicsInOrder(std::vector<Graphic*>& out)
{
    WalkDrawn([&](Node& n) {
        for (auto& c : n.Components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->IsDestroyed() && g->IsEnabled())
                out.push_back(g);
    });
}

void Canvas::Awake()
{
    if (!Rect())
        node->AddComponent<RectTransform>();
}

void Canvas::OnEnable()
{
    if (IsRootCanvas())
        UpdateCanvas();
}

} // namespace engine
