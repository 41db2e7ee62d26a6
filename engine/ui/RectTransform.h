#pragma once
// The rectangle of a user-interface node, laid out inside its parent's
// rectangle. Units are canvas units (screen pixels divided by the canvas
// scale factor). The node's local position is the truth for placement:
//   localPosition.xy = AnchorReference() + anchoredPosition
// where AnchorReference is the point between the anchors (weighted by the
// pivot) in the parent's rectangle. Setting anchoredPosition moves the node
// at once; moving the node directly (SetPosition, animation) changes what
// GetAnchoredPosition reports. Size = parentSize * (anchorMax - anchorMin)
// + sizeDelta. A rectangle without a rectangle parent lays out against an
// empty parent rectangle centred on its parent's origin.
//
// The local rectangle (GetRect) is in the node's own space, origin at the
// pivot. Rotation and scale come from the node's transform.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchorMin { 0.5f, 0.5f };
    Vector2 anchorMax { 0.5f, 0.5f };
    Vector2 pivot { 0.5f, 0.5f };
    Vector2 anchoredPosition { 0, 0 };
    Vector2 sizeDelta { 100, 100 };

    Vector2 GetAnchoredPosition();
    void SetAnchoredPosition(Vector2 p);
    Vector2 GetSizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 s);
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetPivot(Vector2 p);
    // Sets sizeDelta so that the size becomes `size` with the current anchors.
    void SetSize(Vector2 size);

    // Current size in canvas units.
    Vector2 Size() const;
    // Local rectangle: (-pivot * size, size).
    Rect GetRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;

    // Rectangle of the parent node, or null.
    RectTransform* ParentRect() const;
    // Point in the parent's local space that anchoredPosition is relative to.
    Vector2 AnchorReference() const;

    // Writes the node's local position from anchoredPosition (picking up a
    // direct move of the node first). LayoutSubtree does it for the whole
    // subtree, top down (used after size changes and before drawing).
    void ApplyLayout();
    void LayoutSubtree();

    void Awake() override;

private:
    void SyncFromNode();
    Vector2 applied { 0, 0 };
    bool hasApplied = false;
};

} // namespace engine
