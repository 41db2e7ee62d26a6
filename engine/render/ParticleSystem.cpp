/*
 * Simulates particles on the CPU and turns the live ones into camera-facing quads. Enabling only
 * sets a flag; the next LateUpdate calls Play, which seeds the generator, resets the emission
 * cycle and emits the burst, and later frames run Simulate. Simulate moves the live particles,
 * erases the expired ones and only then emits, so freed places count as room under maxParticles
 * and new particles start unmoved. All draws share one generator, so their order decides what a
 * given seed looks like.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::Register()
{
    RegisterType<ParticleSystem>("ParticleSystem")
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("rate", &ParticleSystem::rate)
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("seed", &ParticleSystem::seed)
        .Field("lifetimeMin", &ParticleSystem::lifetimeMin)
        .Field("lifetimeMax", &ParticleSystem::lifetimeMax)
        .Field("speedMin", &ParticleSystem::speedMin)
        .Field("speedMax", &ParticleSystem::speedMax)
        .Field("sizeMin", &ParticleSystem::sizeMin)
        .Field("sizeMax", &ParticleSystem::sizeMax)
        .Field("colorMin", &ParticleSystem::colorMin)
        .Field("colorMax", &ParticleSystem::colorMax)
        .Field("rotationSpeedMax", &ParticleSystem::rotationSpeedMax)
        .Field("radius", &ParticleSystem::radius)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .Field("colorOverLife", &ParticleSystem::colorOverLife)
        .Field("sizeOverLife", &ParticleSystem::sizeOverLife)
        .Field("texture", &ParticleSystem::texture)
        .Field("additive", &ParticleSystem::additive)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}

// Deferred to the frame's LateUpdate, so that fields set right after
// AddComponent (which wakes the component at once) still count.
void ParticleSystem::OnEnable()
{
    playPending = true;
}

void ParticleSystem::Play()
{
    if (!texture.empty() && !textureData) {
        textureData = FindTexture(texture);
        // An unknown texture is logged but does not stop the burst; as `textureData` stays null,
        // the next Play looks it up again.
        if (!textureData)
            LogError("node '" + GetNode()->GetPath() + "': ParticleSystem.texture: unknown texture '" + texture + "'");
    }
    std::uint32_t s
        = seed != 0 ? static_cast<std::uint32_t>(seed) : static_cast<std::uint32_t>(Random::Engine()() & 0xffffffffu);
    rng.seed(s);
    // A Play called between enabling and the first LateUpdate uses up the pending one, so the
    // burst does not come twice.
    playPending = false;
    playing = true;
    emitting = true;
    emitTime = 0;
    emitted = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop()
{
    playing = false;
    emitting = false;
}

void ParticleSystem::Clear()
{
    particles.clear();
}

float ParticleSystem::Draw(float lo, float hi)
{
    // uniform_real_distribution needs lo <= hi. An empty or reversed range gives `lo` and takes
    // nothing from the generator, so widening a range also shifts the draws after it for the same
    // seed.
    if (hi <= lo)
        return lo;
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

void ParticleSystem::Emit(int count)
{
    // With 990 live particles and maxParticles at 1000, a burst of 30 gives 10.
    count = std::min(count, maxParticles - ParticleCount());
    if (count <= 0)
        return;
    Node* n = GetNode();
    Quaternion rot = worldSpace ? n->GetRotation() : Quaternion::Identity();
    Vector3 origin = worldSpace ? n->GetPosition() : Vector3 {};
    float cosCone = std::cos(Clamp(coneAngle, 0, 180) * Deg2Rad);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone
        // instead of crowding them round the axis. A coneAngle of 180 gives cosines from -1 to 1,
        // the full sphere.
        float cosT = Draw(cosCone, 1);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = Draw(0, 2 * Pi);
        Vector3 dir = rot * Vector3 { sinT * std::cos(phi), cosT, sinT * std::sin(phi) };
        Vector3 offset {};
        if (radius > 0) {
            float z = Draw(-1, 1), a = Draw(0, 2 * Pi), r = std::sqrt(std::max(0.0f, 1 - z * z));
            // The cube root fills the ball evenly: a draw of 0.125 lands at half the radius,
            // within which lies an eighth of the volume.
            offset = Vector3 { r * std::cos(a), z, r * std::sin(a) } * (radius * std::cbrt(Draw(0, 1)));
        }
        p.position = origin + offset;
        p.velocity = dir * Draw(speedMin, speedMax);
        // The floor keeps age / lifetime in ColorAt and AppendTo from dividing by zero.
        p.lifetime = std::max(1e-4f, Draw(lifetimeMin, lifetimeMax));
        p.size = Draw(sizeMin, sizeMax);
        // Bounds are ordered per channel, so colorMin may be the higher one in some channels; Draw
        // would otherwise return a fixed value there.
        p.color = { Draw(std::min(colorMin.r, colorMax.r), std::max(colorMin.r, colorMax.r)),
            Draw(std::min(colorMin.g, colorMax.g), std::max(colorMin.g, colorMax.g)),
            Draw(std::min(colorMin.b, colorMax.b), std::max(colorMin.b, colorMax.b)),
            Draw(std::min(colorMin.a, colorMax.a), std::max(colorMin.a, colorMax.a)) };
        p.rotation = Draw(0, 360);
        p.rotationSpeed = Draw(-rotationSpeedMax, rotationSpeedMax);
        particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt)
{
    if (dt < 0)
        dt = 0;
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity; the clamp stops a long frame from
    // reversing it.
    float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // Emission by the cycle's elapsed time, so that frame rounding neither
    // loses nor adds particles; a cycle ends within a hair of `duration`.
    constexpr float eps = 1e-5f;
    float left = dt;
    while (emitting) {
        float span = std::min(left, std::max(0.0f, duration - emitTime));
        emitTime += span;
        left -= span;
        bool cycleDone = emitTime >= duration - eps;
        float due = rate * (cycleDone ? duration : emitTime);
        // The margin saves a particle when rounding leaves the product just under a whole number.
        // At rate 10, 0.25 s gives 2 and 0.5 s gives 5, so the second step emits 3.
        int total = static_cast<int>(std::floor(due + 1e-3f));
        Emit(total - emitted);
        // Counts what was due, not what Emit had room for, so particles refused by maxParticles
        // are not made up later.
        emitted = std::max(emitted, total);
        if (!cycleDone)
            break;
        // A cycle of zero length uses up none of `left`, so looping on it would never end.
        if (!loop || duration <= 0) {
            emitting = false;
            break;
        }
        // Next cycle: bursts again.
        emitTime = 0;
        emitted = 0;
        Emit(burstCount);
        if (left <= eps)
            break;
    }
    if (playing && !emitting && particles.empty())
        playing = false;
}

void ParticleSystem::LateUpdate()
{
    if (playPending) {
        playPending = false;
        if (playOnAwake) {
            Play(); // the burst starts now and moves from the next frame
            return;
        }
    }
    Simulate(Time::deltaTime);
}

Color ParticleSystem::ColorAt(const Particle& p) const
{
    if (colorOverLife.empty())
        return p.color;
    float t = Clamp01(p.age / p.lifetime);
    if (colorOverLife.size() == 1)
        return p.color * colorOverLife[0];
    float pos = t * static_cast<float>(colorOverLife.size() - 1);
    // The cap keeps i + 1 in range at t = 1. With three keys, t = 0.75 gives pos 1.5, halfway
    // between keys 1 and 2.
    size_t i = std::min(static_cast<size_t>(pos), colorOverLife.size() - 2);
    return p.color * Lerp(colorOverLife[i], colorOverLife[i + 1], pos - static_cast<float>(i));
}

void ParticleSystem::AppendTo(DrawList& list) const
{
    const Node* n = GetNode();
    BlendMode blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    for (const Particle& p : particles) {
        float t = Clamp01(p.age / p.lifetime);
        float size = p.size * Lerp(1.0f, sizeOverLife, t);
        Vector3 center = worldSpace ? p.position : n->TransformPoint(p.position);
        // The list only borrows the texture; `textureData` has to keep it alive until the list is
        // rendered.
        list.AddBillboard(center, { size, size }, ColorAt(p), textureData.get(), blend, p.rotation);
    }
}

} // namespace engine
