/*
 * Tests the pointer against the dragon, moves it and ends it. Update checks for a press before it
 * moves anything; a press goes to OnPressed, which sets `pressed`, destroys the node and then asks
 * the game controller for the reward. That flag also keeps a later Update or a second OnPressed
 * from moving the dragon or paying again.
 */
#include "field/FlyDragonMono.h"

#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Physics.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "ui/framework/GameControllerApi.h"

#include <vector>

namespace {

// Climbs from the hit node through its parents, so a collider on a child part counts as the
// dragon. A null hit gives false.
bool DragonOwns(const engine::Node* dragon, const engine::Node* hit)
{
    for (const engine::Node* n = hit; n; n = n->GetParent())
        if (n == dragon)
            return true;
    return false;
}

} // namespace

bool FlyDragonMono::IsPressedThisFrame() const
{
    if (!engine::Input::GetMouseButtonDown(0))
        return false;
    engine::Vector3 p = engine::Input::mousePosition();
    std::vector<engine::RaycastResult> ui;
    engine::EventSystem::RaycastAll({ p.x, p.y }, ui);
    if (!ui.empty())
        return false;
    engine::Camera* cam = engine::Camera::main();
    if (!cam)
        return false;
    // Each hit along the ray is tried, not just the nearest, so another collider in front does not
    // shield the dragon.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(cam->ScreenPointToRay(p)))
        if (DragonOwns(GetNode(), hit.node))
            return true;
    return false;
}

void FlyDragonMono::Update()
{
    if (pressed)
        return;
    if (IsPressedThisFrame()) {
        OnPressed();
        return;
    }
    engine::Node* n = GetNode();
    // Normalised, so only `speed` sets the pace: at 10, a 0.02 s frame moves it 0.2 units.
    n->Translate(engine::Normalize(n->Forward()) * (speed * engine::Time::deltaTime));
    if (n->GetPosition().x > maxX)
        engine::Destroy(n);
}

void FlyDragonMono::OnPressed()
{
    if (pressed)
        return;
    // Set before Destroy, because the node lives on until the end of the frame and could be
    // pressed again.
    pressed = true;
    engine::Destroy(GetNode());
    if (GameControllerApi* api = GameControllerApi::I())
        api->GetFlyDragonReward();
    else
        engine::Log("FlyDragonMono: there is no game controller to pay the dragon bonus");
}

void FlyDragonMono::Register()
{
    engine::RegisterType<FlyDragonMono>("FlyDragonMono")
        .Field("speed", &FlyDragonMono::speed)
        .Field("maxX", &FlyDragonMono::maxX)
        .Method("OnPressed", &FlyDragonMono::OnPressed);
}
