/*
 * Creates floating notices and moves them. The static Tip finds the canvas and template, clones a
 * notice and remembers it in `current`; Update then runs on the clone and handles its waiting,
 * rising and removal. The cached canvas rectangle is shared by both, for the start height and for
 * the end of the rise.
 */
#include "ui/UGUITip.h"

#include "assets/GameAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

void UGUITip::ResetCache()
{
    tipTemplate.reset();
    canvasNode.Reset();
    canvasRect.Reset();
    current.Reset();
}

void UGUITip::Tip(const std::string& content)
{
    if (!canvasNode || !canvasRect) {
        engine::Canvas* canvas = engine::TheWorld().FindObjectOfType<engine::Canvas>();
        if (canvas) {
            canvasNode = engine::Ref<engine::Node>(canvas->GetNode());
            canvasRect = engine::Ref<engine::RectTransform>(canvas->Rect());
        }
    }
    if (!tipTemplate)
        tipTemplate = GameAsset::GetAsset<engine::Node>("UI/UGUITip");
    if (!canvasNode || !canvasRect || !tipTemplate) {
        engine::LogError("UGUITip.Tip: " + std::string(!tipTemplate ? "no template 'UI/UGUITip'" : "no canvas in the scene") +
                         "; notice '" + content + "' not shown");
        return;
    }
    // Using up the previous notice's waiting time makes its next Update with a positive time step
    // start the rise. This comes after the checks, so a notice that cannot be shown leaves the old
    // one waiting.
    if (UGUITip* previous = current.Get())
        previous->curStayTime = previous->stayTime;

    engine::Node* tip = engine::Instantiate(*tipTemplate, canvasNode.Get());
    auto* rt = tip->GetComponent<engine::RectTransform>();
    if (!rt)
        rt = tip->AddComponent<engine::RectTransform>();
    // On a canvas 900 units high the notice starts at y = 300.
    rt->SetAnchoredPosition({0, canvasRect->Size().y / 3});
    engine::Vector3 lp = tip->GetLocalPosition();
    tip->SetLocalPosition({lp.x, lp.y, 0});
    if (auto* text = tip->GetComponentInChildren<engine::Text>(true))
        text->SetText(content);
    current = engine::Ref<UGUITip>(tip->GetComponent<UGUITip>());
}

void UGUITip::Update()
{
    curStayTime += engine::Time::deltaTime;
    if (curStayTime <= stayTime)
        return;
    auto* rt = GetNode()->GetComponent<engine::RectTransform>();
    if (!rt)
        return;
    engine::Vector2 p = rt->GetAnchoredPosition();
    p.y += moveSpeed * engine::Time::deltaTime;
    rt->SetAnchoredPosition(p);
    // Without a canvas the limit is 0, so a notice above that is removed instead of rising
    // forever.
    float height = canvasRect ? canvasRect->Size().y : 0;
    if (p.y > height)
        engine::Destroy(GetNode());
}
