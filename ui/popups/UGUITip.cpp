/*
 * Shows short texts that wait, rise and destroy themselves. Tip finds the canvas and the template,
 * clones the template and wraps the text to its label; each clone then moves itself in Update.
 * `current` links the clones, letting a new notice hurry the one before it. ShowSaveNotices feeds
 * Tip from the save notice event.
 */
#include "ui/popups/UGUITip.h"

#include "assets/GameAsset.h"
#include "base/GameEvent.h"
#include "base/SaveNotice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <any>
#include <cmath>

namespace {

// Breaks `content` at spaces into lines no wider than `width` canvas units
// at the label's font as drawn at `pixelsPerUnit` (a word longer than that
// keeps a line of its own). Small pixel sizes draw relatively wider, so the
// lines are measured at the size they are drawn.
std::string WrapToWidth(const engine::Text& label, const std::string& content, float width, float pixelsPerUnit)
{
    // The outline is drawn on both sides of the text, so it takes its width from the line twice.
    width -= 2 * label.outlineSize;
    if (width <= 0)
        return content;
    if (pixelsPerUnit <= 0)
        pixelsPerUnit = 1;
    // Font size 30 at 0.5 pixels per unit is measured at 15 pixels; the result is divided by 0.5
    // below to compare it in canvas units.
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * pixelsPerUnit)));
    const std::string& font = label.font.empty() ? engine::UiFonts::DefaultFont() : label.font;
    std::string out, line;
    size_t at = 0;
    while (at <= content.size()) {
        size_t space = content.find(' ', at);
        std::string word = content.substr(at, space == std::string::npos ? std::string::npos : space - at);
        std::string candidate = line.empty() ? word : line + " " + word;
        // If "aa bb" fits and "aa bb cc" does not, the result is "aa bb", a break, then "cc". The
        // test for an empty line keeps an overlong first word from producing a blank line before
        // it.
        if (!line.empty() && engine::UiFonts::Measure(font, px, candidate).x / pixelsPerUnit > width) {
            out += line + "\n";
            line = word;
        } else {
            line = candidate;
        }
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    return out + line;
}

} // namespace

void UGUITip::ResetCache()
{
    tipTemplate.reset();
    canvasNode.Reset();
    canvasRect.Reset();
    current.Reset();
}

int UGUITip::ShowSaveNotices()
{
    // Registered before ShowWaiting, so that the waiting notice finds a listener. The event must
    // carry a std::string, since any_cast throws on another type.
    const int token = GameEvent::RegistEvent(
        GameEventCode::OnSaveNotice, [](const std::any& text) { Tip(std::any_cast<const std::string&>(text)); });
    SaveNotice::ShowWaiting();
    return token;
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
        engine::LogError(
            "UGUITip.Tip: " + std::string(!tipTemplate ? "no template 'UI/UGUITip'" : "no canvas in the scene")
            + "; notice '" + content + "' not shown");
        return;
    }
    // Uses up the previous notice's waiting time: its next Update adds the frame time, passes
    // stayTime and starts the rise.
    if (UGUITip* previous = current.Get())
        previous->curStayTime = previous->stayTime;

    engine::Node* tip = engine::Instantiate(*tipTemplate, canvasNode.Get());
    auto* rt = tip->GetComponent<engine::RectTransform>();
    if (!rt)
        rt = tip->AddComponent<engine::RectTransform>();
    // On a canvas 1200 units high the notice starts at 400. At the default speed of 200 it then
    // needs about 4 seconds of rising to pass 1200.
    rt->SetAnchoredPosition({ 0, canvasRect->Size().y / 3 });
    engine::Vector3 lp = tip->GetLocalPosition();
    tip->SetLocalPosition({ lp.x, lp.y, 0 });
    if (auto* text = tip->GetComponentInChildren<engine::Text>(true)) {
        auto* labelRect = text->GetNode()->GetComponent<engine::RectTransform>();
        auto* canvas = canvasNode->GetComponent<engine::Canvas>();
        float scale = canvas ? canvas->ScaleFactor() : 1.0f;
        text->SetText(labelRect ? WrapToWidth(*text, content, labelRect->Size().x, scale) : content);
    }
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
    // With the canvas gone the limit becomes 0, so a rising notice is destroyed once it is above
    // that instead of waiting for a height nobody can give.
    float height = canvasRect ? canvasRect->Size().y : 0;
    if (p.y > height)
        engine::Destroy(GetNode());
}
