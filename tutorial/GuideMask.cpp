/*
 * Draws a shade around a target and decides which touches the shade takes. SetTarget measures the
 * mask and the padded target, LateUpdate copies the hole into curTargetRect, and OnPopulateMesh
 * builds the quads from that and maskRect. Drawing and touch tests share targetArea and treat a
 * null one as closed.
 */
#include "tutorial/GuideMask.h"

#include "engine/core/Display.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"

void GuideMask::SetText(const std::string& text)
{
    if (engine::Text* t = guideText.Get())
        t->SetText(text);
    else
        engine::LogError("GuideMask '" + GetNode()->GetName() + "': no guideText to show '" + text + "'");
}

void GuideMask::SetTarget(engine::Node* target)
{
    GetNode()->SetActive(true);
    engine::RectTransform* rt = target ? target->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) {
        engine::LogError("GuideMask '" + GetNode()->GetName() + "': target "
            + (target ? "'" + target->GetName() + "' has no rectangle" : std::string("is none")));
        targetArea.Reset();
        return;
    }
    targetArea = engine::Ref<engine::RectTransform>(rt);
    engine::RectTransform* own = GetRectTransform();
    // The mask and the hole are measured once, here. LateUpdate reuses these values, so a target
    // that moves or resizes later needs another SetTarget call.
    maskRect = own ? own->GetRect() : engine::Rect {};
    curTargetRect = maskRect;
    targetRect = GetRect(rt);
    // The size grows by both offsets because the corner has already moved by minOffset. With x
    // 100, width 50, minOffset.x 10 and maxOffset.x 5, the hole gets x 90 and width 65, so its
    // right edge is 155.
    targetRect.x -= minOffset.x;
    targetRect.y -= minOffset.y;
    targetRect.width += minOffset.x + maxOffset.x;
    targetRect.height += minOffset.y + maxOffset.y;
    SetVerticesDirty();
}

void GuideMask::Close()
{
    GetNode()->SetActive(false);
    targetArea.Reset();
}

void GuideMask::SetPosition(engine::Node*, const std::function<void()>&)
{
}

engine::Rect GuideMask::GetRect(engine::RectTransform* rt)
{
    engine::Rect r = rt->GetRect();
    const engine::Vector3 world = rt->GetNode()->GetPosition();
    // The halving is done in integers: a width of 1125 subtracts 562, not 562.5.
    r.x += world.x - static_cast<float>(engine::Display::width / 2);
    r.y += world.y - static_cast<float>(engine::Display::height / 2);
    return r;
}

void GuideMask::SetRect(engine::RectTransform* rt, engine::Rect rect)
{
    rt->SetSize({ rect.width, rect.height });
    rt->SetAnchoredPosition({ rect.x, rect.y });
}

void GuideMask::LateUpdate()
{
    curTargetRect = targetRect;
    if (engine::Node* box = tipBox.Get())
        if (auto* rt = box->GetComponent<engine::RectTransform>())
            SetRect(rt, targetRect);
    SetVerticesDirty();
}

void GuideMask::AddQuad(engine::VertexHelper& vh, float x, float y, float w, float h) const
{
    // Triangles index into the whole mesh, so each quad counts from the vertices already there;
    // the second quad starts at 4.
    const int first = vh.CurrentVertCount();
    vh.AddVert({ x, y, 0 }, color, { 0, 0 });
    vh.AddVert({ x, y + h, 0 }, color, { 0, 0 });
    vh.AddVert({ x + w, y + h, 0 }, color, { 0, 0 });
    vh.AddVert({ x + w, y, 0 }, color, { 0, 0 });
    vh.AddTriangle(first, first + 1, first + 2);
    vh.AddTriangle(first + 2, first + 3, first);
}

void GuideMask::OnPopulateMesh(engine::VertexHelper& vh)
{
    vh.Clear();
    if (!targetArea.Get())
        return;
    const engine::Rect& h = curTargetRect;
    const engine::Rect& m = maskRect;
    // The side strips take the full height and the other two just the hole's width, so with the
    // hole inside the mask no quads overlap and a translucent colour is not blended twice. Mask
    // (-400, -300, 800, 600) with hole (-50, 20, 100, 40) gives widths 350 and 350 at the sides,
    // heights 320 below and 240 above.
    AddQuad(vh, m.x, m.y, h.x - m.x, m.height); // left
    AddQuad(vh, h.x + h.width, m.y, m.width - (h.x - m.x) - h.width, m.height); // right
    AddQuad(vh, h.x, m.y, h.width, h.y - m.y); // bottom
    AddQuad(vh, h.x, h.y + h.height, h.width, m.height - (h.y - m.y) - h.height); // top
}

bool GuideMask::IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera)
{
    engine::RectTransform* target = targetArea.Get();
    // Without a target nothing is drawn, so nothing is blocked either: an
    // invisible wall over the whole screen would lock the game.
    if (!target)
        return false;
    // The test uses the target's own rectangle, not the padded hole, so a touch in the margin
    // added by the offsets still counts as outside.
    return !engine::RectTransformUtility::RectangleContainsScreenPoint(target, screenPoint, eventCamera)
        && Graphic::IsRaycastLocationValid(screenPoint, eventCamera);
}

void GuideMask::Register()
{
    engine::RegisterType<GuideMask>("GuideMask")
        .Inherit("Graphic")
        .Field("btnConfirm", &GuideMask::btnConfirm)
        .Field("guideText", &GuideMask::guideText)
        .Field("tipBox", &GuideMask::tipBox)
        .Field("minOffset", &GuideMask::minOffset)
        .Field("maxOffset", &GuideMask::maxOffset)
        .Field("speed", &GuideMask::speed)
        .Method("Close", &GuideMask::Close);
}
