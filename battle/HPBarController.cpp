#include "battle/HPBarController.h"

#include "battle/UnitController.h"
#include "engine/Camera.h"
#include "engine/Display.h"
#include "engine/Node.h"
#include "engine/Reflection.h"
#include "engine/World.h"

engine::Vector2 HPBarManager::ScreenToLocal(engine::Vector3 screenPoint)
{
    return {screenPoint.x - engine::Display::width * 0.5f, screenPoint.y - engine::Display::height * 0.5f};
}

void HPBarManager::Register() { engine::RegisterType<HPBarManager>("HPBarManager"); }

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
    bar->sprite = enemy ? enemySprite : playerSprite;
    bar->fillColor = enemy ? enemyColor : playerColor;
    bar->Show();
    return bar;
}

HPBarController* HPBarController::Create(UnitController* owner, engine::Color color) const
{
    HPBarController* bar = Copy(owner);
    bar->fillColor = color;
    bar->Show();
    return bar;
}

void HPBarController::Show()
{
    UnitController* u = unit.Get();
    if (!u)
        return;
    if (engine::Camera* cam = engine::Camera::main()) {
        engine::Vector3 world = u->GetNode()->GetPosition() + engine::Vector3::Up() * u->UIHeight();
        anchoredPosition = HPBarManager::ScreenToLocal(cam->WorldToScreenPoint(world));
        GetNode()->SetLocalPosition({anchoredPosition.x, anchoredPosition.y, 0});
    }
    if (engine::Node* fill = Image.Get())
        fill->SetLocalScale({u->HPNormal(), 1, 1});
}

float HPBarController::FillScale() const
{
    engine::Node* fill = Image.Get();
    return fill ? fill->GetLocalScale().x : 0.0f;
}

void HPBarController::Display()
{
    GetNode()->SetActive(true);
    Show();
}

void HPBarController::Hide() { GetNode()->SetActive(false); }

bool HPBarController::IsShown() const { return GetNode()->ActiveSelf(); }

void HPBarController::Update() { Show(); }

void HPBarController::Register()
{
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
