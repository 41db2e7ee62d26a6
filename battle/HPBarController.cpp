/*
 * Creates HP bars from a template and keeps each one over its unit. A Create call copies the
 * template under the manager's node, ties the copy to its owner, tints it and places it at once;
 * after that Update repeats Show, which refreshes position and fill. The conversion from world to
 * canvas goes through PlaceOverUnit and the manager's ScreenToLocal.
 */
#include "battle/HPBarController.h"

#include "battle/UnitController.h"
#include "engine/core/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace {
// Lets Sprite return a reference even when the bar has no fill image.
const std::string noSprite;

// The unit's UI anchor on the manager's rectangle; false when it cannot be
// placed this frame (no camera, no manager).
bool PlaceOverUnit(UnitController& unit, engine::RectTransform& target, HPBarManager* manager)
{
    engine::Camera* cam = engine::Camera::main();
    if (!cam || !manager)
        return false;
    // The height is added straight up in world space: a unit at (3, 0, 5) with a UIHeight of 2
    // gives the point (3, 2, 5).
    engine::Vector3 world = unit.GetNode()->GetPosition() + engine::Vector3::Up() * unit.UIHeight();
    engine::Vector3 screen = cam->WorldToScreenPoint(world);
    engine::Vector2 local;
    // On failure the target is left untouched, so the bar stays where it was last placed.
    if (!HPBarManager::ScreenToLocal(manager->Canvas(), manager->Rect(), { screen.x, screen.y }, local))
        return false;
    target.SetAnchoredPosition(local);
    return true;
}
} // namespace

engine::Canvas* HPBarManager::Canvas()
{
    // The reference is filled at first use and looked up again whenever it is empty.
    if (!canvas)
        canvas = GetNode()->GetComponent<engine::Canvas>();
    return canvas.Get();
}

engine::RectTransform* HPBarManager::Rect()
{
    if (!rect)
        rect = GetNode()->GetComponent<engine::RectTransform>();
    return rect.Get();
}

bool HPBarManager::ScreenToLocal(
    engine::Canvas* canvas, engine::RectTransform* rect, engine::Vector2 screenPoint, engine::Vector2& localPoint)
{
    if (!rect)
        return false;
    // A missing canvas, or one without a camera, passes null on; only a missing rectangle is a
    // failure here.
    engine::Camera* camera = canvas ? canvas->worldCamera.Get() : nullptr;
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, localPoint);
}

void HPBarManager::Register()
{
    engine::RegisterType<HPBarManager>("HPBarManager");
}

// The template itself is not changed; the caller gets the copy with its owner set. The owner must
// be set before Show, which does nothing without a unit.
HPBarController* HPBarController::Copy(UnitController* owner) const
{
    HPBarManager* manager = HPBarManager::I();
    engine::Node* copy = engine::Instantiate(*GetNode(), manager ? manager->GetNode() : nullptr);
    auto* bar = copy->GetComponent<HPBarController>();
    bar->unit = owner;
    return bar;
}

HPBarController* HPBarController::Create(UnitController* owner, UnitCamp camp) const
{
    HPBarController* bar = Copy(owner);
    bool enemy = camp == UnitCamp::Enemy;
    if (engine::UiImage* fill = bar->Image.Get()) {
        fill->SetSpriteName(enemy ? enemySprite : playerSprite);
        fill->SetColor(enemy ? enemyColor : playerColor);
    }
    // Placed now, not at the first Update, so the bar does not start out at the template's
    // position and fill.
    bar->Show();
    return bar;
}

HPBarController* HPBarController::Create(UnitController* owner, engine::Color color) const
{
    HPBarController* bar = Copy(owner);
    if (engine::UiImage* fill = bar->Image.Get())
        fill->SetColor(color);
    bar->Show();
    return bar;
}

engine::RectTransform* HPBarController::Rect()
{
    if (!rect)
        rect = GetNode()->GetComponent<engine::RectTransform>();
    return rect.Get();
}

// Position and fill are independent: when the bar cannot be placed this frame, the fill still
// follows the hit points. A bar whose unit is gone keeps its last look.
void HPBarController::Show()
{
    UnitController* u = unit.Get();
    if (!u)
        return;
    if (engine::RectTransform* r = Rect())
        PlaceOverUnit(*u, *r, HPBarManager::I());
    if (engine::UiImage* fill = Image.Get())
        fill->SetFillAmount(u->HPNormal());
}

const std::string& HPBarController::Sprite() const
{
    engine::UiImage* fill = Image.Get();
    return fill ? fill->sprite : noSprite;
}

// White stands for no tint when there is no fill image.
engine::Color HPBarController::FillColor() const
{
    engine::UiImage* fill = Image.Get();
    return fill ? fill->color : engine::Color::White();
}

engine::Vector2 HPBarController::AnchoredPosition() const
{
    // Looked up directly, because this const method cannot fill the cached reference that Rect
    // uses.
    auto* r = GetNode()->GetComponent<engine::RectTransform>();
    return r ? r->anchoredPosition : engine::Vector2 {};
}

float HPBarController::FillAmount() const
{
    engine::UiImage* fill = Image.Get();
    return fill ? fill->fillAmount : 0.0f;
}

void HPBarController::Display()
{
    // A hidden bar gets no updates, so its place and fill may be out of date; Show brings them up
    // to the present as it reappears.
    GetNode()->SetActive(true);
    Show();
}

void HPBarController::Hide()
{
    GetNode()->SetActive(false);
}

bool HPBarController::IsShown() const
{
    // Reads the bar's own switch, the one Display and Hide set, not whether its parents are
    // active.
    return GetNode()->ActiveSelf();
}

void HPBarController::Update()
{
    Show();
}

void HPBarController::Register()
{
    // The names are the keys by which templates refer to these members, so renaming one breaks
    // templates that use it. `unit` is not listed, as Copy sets it for each bar.
    engine::RegisterType<HPBarController>("HPBarController")
        .Field("playerSprite", &HPBarController::playerSprite)
        .Field("enemySprite", &HPBarController::enemySprite)
        .Field("playerColor", &HPBarController::playerColor)
        .Field("enemyColor", &HPBarController::enemyColor)
        .Field("max", &HPBarController::max)
        .Field("Image", &HPBarController::Image)
        .Method("Show", &HPBarController::Show)
        .Method("Hide", &HPBarController::Hide);
}
