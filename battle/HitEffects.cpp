#include "battle/HitEffects.h"

#include "battle/UnitController.h"
#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>

namespace {
constexpr int32_t shooterType = 2; // ArmsConfig::Type of ranged units
// Dust rises from just above the ground, clear of the team disc.
constexpr float dustLift = 0.12f;

// Horizontal unit vector from `from` to `to`; zero when they stand together.
engine::Vector3 FlatDirection(engine::Vector3 from, engine::Vector3 to)
{
    engine::Vector3 d = to - from;
    d.y = 0;
    float len = d.Length();
    return len > 1e-5f ? d / len : engine::Vector3 {};
}
} // namespace

void HitEffects::Hit(UnitController* target, UnitController* attacker)
{
    HitEffects* fx = engine::Display::drawing ? I() : nullptr;
    if (!fx || !target || !attacker)
        return;
    const engine::Vector3 at = target->GetNode()->GetPosition();
    const engine::Vector3 away
        = FlatDirection(attacker->GetNode()->GetPosition(), at); // from the attacker through the target
    if (attacker->config.Type == shooterType) {
        // The shot lands at the target's feet, on the side it came from.
        engine::Vector3 feet = at - away * (target->GetRadius() * 0.5f);
        feet.y += dustLift;
        fx->Burst(fx->dust.Get(), fx->dustPool, feet);
    } else {
        engine::Vector3 body = at - away * target->GetRadius();
        body.y += target->UIHeight() * fx->impactHeight;
        fx->Burst(fx->sparks.Get(), fx->sparkPool, body);
    }
    if (fx->knockSeconds > 0 && away.SqrLength() > 0)
        if (Running* r = fx->Entry(target)) {
            // In the unit's own space: the model is a child of the unit node.
            r->knockDirection = target->GetNode()->GetRotation().Conjugate() * away;
            r->knockLeft = fx->knockSeconds;
        }
}

void HitEffects::Died(UnitController* unit)
{
    HitEffects* fx = engine::Display::drawing ? I() : nullptr;
    if (!fx || !unit)
        return;
    if (Running* r = fx->Entry(unit); r && r->deadFor < 0)
        r->deadFor = 0;
}

HitEffects::Running* HitEffects::Entry(UnitController* unit)
{
    for (Running& r : running)
        if (r.unit.Get() == unit)
            return &r;
    engine::Node* model = unit->model.Get();
    if (!model)
        return nullptr;
    Running& r = running.emplace_back();
    r.unit = unit;
    r.model = model;
    return &r;
}

bool HitEffects::Step(Running& r, float dt)
{
    engine::Node* model = r.model.Get();
    if (!r.unit || !model)
        return false; // removed with its unit
    engine::Vector3 offset {};
    if (r.knockLeft > 0) {
        r.knockLeft = std::max(0.0f, r.knockLeft - dt);
        // Out fast (the first quarter), back eased over the rest.
        float u = 1.0f - r.knockLeft / knockSeconds;
        float k = u < 0.25f ? u / 0.25f : 1.0f - (u - 0.25f) / 0.75f;
        k = k * k * (3 - 2 * k);
        offset = r.knockDirection * (knockDistance * k);
    }
    float fade = 0;
    if (r.deadFor >= 0) {
        r.deadFor += dt;
        fade = bodyFadeSeconds > 0 ? std::clamp((r.deadFor - bodyFadeDelay) / bodyFadeSeconds, 0.0f, 1.0f)
                                   : (r.deadFor >= bodyFadeDelay ? 1.0f : 0.0f);
        offset.y -= bodySink * fade;
    }
    // Relative to where the model is: whatever else placed it stays.
    model->SetLocalPosition(model->GetLocalPosition() - r.applied + offset);
    r.applied = offset;
    if (fade > 0)
        Fade(r, fade);
    return r.deadFor >= 0 ? fade < 1 : r.knockLeft > 0;
}

void HitEffects::Fade(Running& r, float share)
{
    engine::Node* unit = r.unit->GetNode();
    if (r.faded.empty()) {
        // Shadows go at once: a fading body with a solid shadow reads wrong.
        for (engine::MeshRenderer* m : unit->GetComponentsInChildren<engine::MeshRenderer>(false)) {
            r.faded.push_back({ engine::Ref<engine::MeshRenderer>(m), m->color.a });
            m->castShadow = false;
        }
    }
    for (const Faded& f : r.faded)
        if (engine::MeshRenderer* m = f.renderer.Get())
            m->color.a = f.alpha * (1 - share);
    if (share < 1)
        return;
    if (engine::Node* model = r.model.Get())
        model->SetActive(false);
    for (const char* mark : { "TeamMarkPlayer", "TeamMarkEnemy" })
        if (engine::Node* n = unit->Find(mark))
            n->SetActive(false);
}

void HitEffects::LateUpdate()
{
    if (running.empty())
        return;
    const float dt = engine::Time::deltaTime;
    std::erase_if(running, [&](Running& r) { return !Step(r, dt); });
}

void HitEffects::Burst(engine::ParticleSystem* templ, Pool& pool, engine::Vector3 at)
{
    if (!templ || poolSize <= 0)
        return;
    if (!seeded) {
        rng.seed(static_cast<std::uint32_t>(seed));
        seeded = true;
    }
    engine::ParticleSystem* ps = nullptr;
    if (pool.systems.size() < static_cast<size_t>(poolSize)) {
        engine::Node* copy = engine::Instantiate(*templ->GetNode(), GetNode());
        copy->SetActive(true);
        ps = copy->GetComponent<engine::ParticleSystem>();
        if (!ps)
            return;
        pool.systems.emplace_back(ps);
    } else {
        // Round robin: the next one is the one started longest ago.
        for (size_t tries = 0; !ps && tries < pool.systems.size(); ++tries) {
            ps = pool.systems[pool.next].Get();
            pool.next = (pool.next + 1) % pool.systems.size();
        }
        if (!ps)
            return;
        ps->Clear();
    }
    ps->GetNode()->SetPosition(at);
    // Never 0: a zero seed would draw from the fight's generator.
    ps->seed = static_cast<int32_t>(rng() & 0x7fffffffu) | 1;
    ps->Play();
}

int HitEffects::Live(const Pool& pool)
{
    int n = 0;
    for (const auto& ps : pool.systems)
        if (const engine::ParticleSystem* p = ps.Get())
            n += p->ParticleCount();
    return n;
}

void HitEffects::Register()
{
    using H = HitEffects;
    engine::RegisterType<H>("HitEffects")
        .Field("sparks", &H::sparks)
        .Field("dust", &H::dust)
        .Field("poolSize", &H::poolSize)
        .Field("impactHeight", &H::impactHeight)
        .Field("knockDistance", &H::knockDistance)
        .Field("knockSeconds", &H::knockSeconds)
        .Field("bodyFadeDelay", &H::bodyFadeDelay)
        .Field("bodyFadeSeconds", &H::bodyFadeSeconds)
        .Field("bodySink", &H::bodySink)
        .Field("seed", &H::seed);
}
