#pragma once
// The projectile carrier: a second way to show a flying effect, along the
// designer-drawn height curve of ProjectileManager. No battle rule creates
// one (ranged units launch skill bodies); kept for effects that want it.
#include "base/MonoSingleton.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "field/AnimationCurve.h"

#include <vector>

class UnitController;

// Holds the authored height-over-time curve of every carrier flight.
class ProjectileManager : public MonoSingleton<ProjectileManager> {
public:
    std::vector<engine::Vector2> projectCurve; // [time, height] keys
    AnimationCurve ProjectCurve() const { return AnimationCurve { projectCurve }; }
    static void Register();
};

class ProjectileController : public engine::Component {
public:
    engine::Ref<engine::Node> Effect;
    engine::Ref<UnitController> unit;

    // Called on the carrier template: a copy under ProjectileManager's node
    // (a scene root without one). A ranged unit's carrier gets its
    // ProjectilePrefab as the (inactive) Effect.
    ProjectileController* Create(UnitController* unit) const;
    // Stops the running flight and starts one towards `target`.
    void Project(UnitController* target);

    static void Register();

private:
    engine::Routine Flight(engine::Ref<UnitController> target);
};
