/*
 * Works out a rectangle's size and anchor point from its parent on demand, and keeps the node's
 * local position and anchoredPosition in step in both directions. Sizes are pulled by recursion up
 * the parents, while positions are pushed down the tree by LayoutSubtree. The setters first take
 * over a direct move of the node, then change their own field, then lay out again. That order
 * matters, because the takeover has to measure against the anchors and pivot that were in force
 * when the node was moved.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"

#include <functional>

namespace engine {

RectTransform* RectTransform::ParentRect() const
{
    Node* p = node ? node->GetParent() : nullptr;
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::Size() const
{
    Vector2 parentSize { 0, 0 };
    if (RectTransform* p = ParentRect())
        parentSize = p->Size();
    // With a parent 200 wide, anchors at 0.25 and 0.75 and a sizeDelta.x of 10, the width is 200 *
    // 0.5 + 10 = 110. Equal anchors cancel the parent's share and leave sizeDelta alone.
    return { parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
        parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y };
}

Rect RectTransform::GetRect() const
{
    Vector2 s = Size();
    return { -pivot.x * s.x, -pivot.y * s.y, s.x, s.y };
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const
{
    Rect r = GetRect();
    const Matrix4x4& m = node->LocalToWorld();
    out[0] = m.MultiplyPoint3x4({ r.x, r.y, 0 });
    out[1] = m.MultiplyPoint3x4({ r.x, r.YMax(), 0 });
    out[2] = m.MultiplyPoint3x4({ r.XMax(), r.YMax(), 0 });
    out[3] = m.MultiplyPoint3x4({ r.XMax(), r.y, 0 });
}

Vector2 RectTransform::AnchorReference() const
{
    RectTransform* p = ParentRect();
    if (!p)
        return { 0, 0 };
    Rect pr = p->GetRect();
    // For a parent rect from -100 to 100, anchors 0 and 1 and a pivot of 0.5 give a.x = 0.5 and so
    // a reference x of 0.
    Vector2 a { Lerp(anchorMin.x, anchorMax.x, pivot.x), Lerp(anchorMin.y, anchorMax.y, pivot.y) };
    return { pr.x + a.x * pr.width, pr.y + a.y * pr.height };
}

void RectTransform::SyncFromNode()
{
    // Until the first ApplyLayout, `applied` holds no written position, and comparing with it
    // would overwrite the configured anchoredPosition.
    if (!node || !hasApplied)
        return;
    Vector3 lp = node->GetLocalPosition();
    if (lp.x != applied.x || lp.y != applied.y) {
        Vector2 ref = AnchorReference();
        anchoredPosition = { lp.x - ref.x, lp.y - ref.y };
        // Taken over: a later SetAnchoredPosition must not pick it up again.
        applied = { lp.x, lp.y };
    }
}

void RectTransform::ApplyLayout()
{
    if (!node)
        return;
    // A root canvas is placed by the canvas itself (the screen).
    if (auto* c = node->GetComponent<Canvas>(); c && c->IsRootCanvas())
        return;
    SyncFromNode();
    Vector2 ref = AnchorReference();
    Vector3 lp = node->GetLocalPosition();
    // Layout governs x and y only; z is carried over from the node.
    Vector3 want { ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, lp.z };
    if (want.x != lp.x || want.y != lp.y)
        node->SetLocalPosition(want);
    applied = { want.x, want.y };
    hasApplied = true;
}

void RectTransform::LayoutSubtree()
{
    // A node is placed before its children because their AnchorReference reads its rectangle. The
    // groups arrange before the descent, so whatever they set on the children is in place when the
    // walk reaches them.
    std::function<void(Node&)> walk = [&](Node& n) {
        if (auto* rt = n.GetComponent<RectTransform>())
            rt->ApplyLayout();
        if (auto* row = n.GetComponent<HorizontalLayoutGroup>())
            row->Arrange();
        if (auto* grid = n.GetComponent<GridLayoutGroup>())
            grid->Arrange();
        for (int i = 0; i < n.ChildCount(); ++i)
            walk(*n.GetChild(i));
    };
    if (node)
        walk(*node);
}

Vector2 RectTransform::GetAnchoredPosition()
{
    SyncFromNode();
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 p)
{
    SyncFromNode();
    anchoredPosition = p;
    ApplyLayout();
}

// Size and anchor changes move the children that are anchored to this rect,
// so the whole subtree is laid out again.
void RectTransform::SetSizeDelta(Vector2 s)
{
    SyncFromNode();
    sizeDelta = s;
    LayoutSubtree();
}

void RectTransform::SetAnchorMin(Vector2 a)
{
    SyncFromNode();
    anchorMin = a;
    LayoutSubtree();
}

void RectTransform::SetAnchorMax(Vector2 a)
{
    SyncFromNode();
    anchorMax = a;
    LayoutSubtree();
}

void RectTransform::SetPivot(Vector2 p)
{
    SyncFromNode();
    pivot = p;
    LayoutSubtree();
}

void RectTransform::SetSize(Vector2 size)
{
    Vector2 parentSize { 0, 0 };
    if (RectTransform* p = ParentRect())
        parentSize = p->Size();
    // Solves the formula of Size for sizeDelta: a width of 150 in a parent 200 wide with anchors 0
    // and 1 needs 150 - 200 = -50.
    SetSizeDelta(
        { size.x - parentSize.x * (anchorMax.x - anchorMin.x), size.y - parentSize.y * (anchorMax.y - anchorMin.y) });
}

void RectTransform::Awake()
{
    ApplyLayout();
}

} // namespace engine
