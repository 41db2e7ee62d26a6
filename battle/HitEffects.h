#pragma once
// The look of hits and deaths, laid over the fight and never part of it: a
// burst of sparks where a melee blow lands, a puff of dust where a shot
// lands, a short knockback of the hit unit's model, and a fallen body that
// fades out (sinking a little) a while after its death and is then hidden.
//
// What it touches: the model child's local position, the tint alpha and
// shadow of the renderers below a dead unit, the visibility of its model
// and team mark, and its own particle systems. Never a unit's node, agent,
// hit points or machines: a battle fights the same frames, positions and
// outcome with or without these effects.
//
// Nothing draws (engine::Display::drawing false, headless): Hit and Died
// return at once, nothing is cloned or kept, LateUpdate finds nothing to do.
//
// Randomness: the bursts' seeds come from the manager's own generator
// (seeded from `seed`), never from engine::Random, which the fight uses.
//
// Limits: `poolSize` particle systems per kind, cloned from the two
// templates (inactive children of the manager, scene data) at first use;
// a burst when all of them are busy restarts the oldest. Knockbacks and
// fading bodies are kept in one list holding only the units that have one
// running (linear lookups: a few dozen entries at a time). Distances are in world units,
// times in game seconds.
#include "base/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {
class MeshRenderer;
class Node;
class ParticleSystem;
}
class UnitController;

class HitEffects : public MonoSingleton<HitEffects> {
public:
    // Scene values.
    engine::Ref<engine::ParticleSystem> sparks; // melee impact burst (template)
    engine::Ref<engine::ParticleSystem> dust; // ranged impact puff (template)
    int32_t poolSize = 12; // systems per kind
    float impactHeight = 0.45f; // sparks at this share of the unit's UI height
    float knockDistance = 0.14f; // how far the model is pushed back
    float knockSeconds = 0.15f; // push and settle back
    float bodyFadeDelay = 1.4f; // seconds a body lies before it fades
    float bodyFadeSeconds = 0.8f;
    float bodySink = 0.35f; // how far the body sinks while it fades
    int32_t seed = 20240611;

    // A hit that landed on `target` from `attacker` (melee: sparks at the
    // body; ranged: dust at the feet) and pushes `target`'s model away
    // from `attacker`. Either null: nothing.
    static void Hit(UnitController* target, UnitController* attacker);
    // `unit` died: its body fades from bodyFadeDelay on and is hidden
    // bodyFadeSeconds later.
    static void Died(UnitController* unit);

    // Inspection (tests).
    int LiveSparks() const { return Live(sparkPool); }
    int LiveDust() const { return Live(dustPool); }
    int RunningCount() const { return static_cast<int>(running.size()); }

    void LateUpdate() override;
    int PoolCount() const { return static_cast<int>(sparkPool.systems.size() + dustPool.systems.size()); }

    static void Register();

private:
    struct Pool {
        std::vector<engine::Ref<engine::ParticleSystem>> systems;
        size_t next = 0;
    };
    struct Faded {
        engine::Ref<engine::MeshRenderer> renderer;
        float alpha = 1; // its tint alpha before the fade
    };
    // A unit with a knockback or a fading body running.
    struct Running {
        engine::Ref<UnitController> unit;
        engine::Ref<engine::Node> model;
        engine::Vector3 knockDirection; // in the unit's own space, length 1
        float knockLeft = 0;
        float deadFor = -1; // seconds since death; < 0: alive
        engine::Vector3 applied; // offset on the model's local position now
        std::vector<Faded> faded; // filled when the fade begins
    };

    void Burst(engine::ParticleSystem* templ, Pool& pool, engine::Vector3 at);
    static int Live(const Pool& pool);
    Running* Entry(UnitController* unit);
    // Steps one entry by `dt`; false once it is over (its offset taken off,
    // or its body hidden).
    bool Step(Running& r, float dt);
    // The body's share faded out (0..1): tints, shadows; at 1 it is hidden.
    void Fade(Running& r, float share);

    std::vector<Running> running;
    Pool sparkPool, dustPool;
    std::mt19937 rng;
    bool seeded = false;
};
