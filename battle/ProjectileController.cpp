/*
 * Flies a carrier node from its unit towards a target, with the height read from the manager's
 * curve. Create clones the template and, for units of Type 2, hangs a hidden effect below it;
 * Project starts a coroutine that waits for the unit's release time, shows the effect, moves the
 * carrier once per frame and hides the effect at the end. The flight deals no damage.
 */
#include "battle/ProjectileController.h"

#include "assets/ABManager.h"
#include "battle/UnitController.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

void ProjectileManager::Register()
{
    engine::RegisterType<ProjectileManager>("ProjectileManager")
        .Field("projectCurve", &ProjectileManager::projectCurve);
}

ProjectileController* ProjectileController::Create(UnitController* owner) const
{
    ProjectileManager* manager = ProjectileManager::I();
    engine::Node* copy = engine::Instantiate(*GetNode(), manager ? manager->GetNode() : nullptr);
    auto* carrier = copy->GetComponent<ProjectileController>();
    carrier->unit = owner;
    if (owner && owner->config.Type == 2)
        if (const engine::Node* templ = ABManager::I().LoadProjectile(owner->config.ProjectilePrefab)) {
            engine::Node* effect = engine::Instantiate(*templ, copy);
            effect->SetLocalPosition({});
            effect->SetActive(false);
            carrier->Effect = effect;
        }
    return carrier;
}

void ProjectileController::Project(UnitController* target)
{
    // Two flights at once would both set this node's position, so the old one ends first.
    StopAllCoroutines();
    StartCoroutine(Flight(engine::Ref<UnitController>(target)));
}

// The target is held as a Ref by value, so it lives in the coroutine across frames and can be
// tested again after each wait.
engine::Routine ProjectileController::Flight(engine::Ref<UnitController> target)
{
    co_await engine::WaitForSeconds { unit ? unit->ProjectTime() : 0.0f };
    if (engine::Node* effect = Effect.Get()) {
        if (auto* particles = effect->GetComponent<engine::ParticleSystem>())
            particles->Play();
        effect->SetActive(true);
    }
    ProjectileManager* manager = ProjectileManager::I();
    AnimationCurve curve = manager ? manager->ProjectCurve() : AnimationCurve {};
    float duration = AnimationCurveTool::MaxTime(curve);
    for (float i = 0; i <= duration; i += engine::Time::deltaTime) {
        UnitController* shooter = unit.Get();
        UnitController* t = target.Get();
        // Leaves the loop instead of returning, so the effect is still hidden below.
        if (!shooter || !t)
            break;
        engine::Vector3 from = shooter->GetNode()->GetPosition(), to = t->GetNode()->GetPosition();
        engine::Vector3 d = to - from;
        // i is both the curve time and the share of the way: at i = 0.5 the carrier is halfway in
        // x and z, curve.Evaluate(0.5) above the shooter. Both ends are read afresh each frame, so
        // moving units are followed.
        GetNode()->SetPosition({ from.x + d.x * i, from.y + curve.Evaluate(i), from.z + d.z * i });
        co_await engine::NextFrame {};
    }
    if (engine::Node* effect = Effect.Get())
        effect->SetActive(false);
}

void ProjectileController::Register()
{
    engine::RegisterType<ProjectileController>("ProjectileController");
}
