#pragma once
// ParticleSystem: bursts and short streams of camera-facing particles
// (confetti, skill effects), simulated on game time (Time::deltaTime, in
// LateUpdate so that it sees the node where Update left it) and drawn as
// billboards into the DrawList's world effects.
//
// Play() starts emission: `burstCount` particles at once, then `rate` per
// second for `duration` seconds (repeating while `loop`). Each particle lives
// a lifetime drawn from [lifetimeMin, lifetimeMax], starts at the node
// (within `radius`) moving at a speed from [speedMin, speedMax] in a random
// direction within `coneAngle` degrees of the node's up axis (180: any
// direction), accelerates by `gravity` (world units/s²), loses `drag` of its
// speed per second, and changes colour along `colorOverLife` (keys spread
// evenly from birth to death, multiplied by its start colour) and size by
// `sizeOverLife` (end size share, linear).
//
// States: IsPlaying() from Play() until Stop() or until emission is over and
// the last particle died. Stop() ends emission; live particles run out.
// Clear() removes the live particles at once. IsAlive(): emitting or any
// particle alive.
//
// Randomness: each Play() draws one seed from engine::Random (or uses
// `seed` when non-zero) and runs its own generator from it, so a burst is
// the same for the same seed and the game's random sequence does not depend
// on frame times.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {

class ParticleSystem : public Component {
public:
    // Emission.
    int burstCount = 30;
    float rate = 0; // particles per second while emitting
    float duration = 1; // seconds of emission
    bool loop = false;
    bool playOnAwake = true; // plays in the first frame after each enable
    int maxParticles = 1000;
    int seed = 0; // 0: a new seed from engine::Random at each Play
    // Start values, drawn uniformly in each range.
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 5, speedMax = 5;
    float sizeMin = 0.2f, sizeMax = 0.2f;
    Color colorMin = Color::White(), colorMax = Color::White(); // per channel
    float rotationSpeedMax = 0; // degrees/second, either way
    // Shape and motion.
    float radius = 0;
    float coneAngle = 25;
    Vector3 gravity { 0, 0, 0 };
    float drag = 0;
    bool worldSpace = true; // false: particles move with the node
    // Look.
    std::vector<Color> colorOverLife; // empty: start colour throughout
    float sizeOverLife = 1;
    std::string texture; // texture asset name ("" = plain quad)
    bool additive = false;

    // Starts (or restarts) emission with a new burst; keeps live particles.
    void Play();
    void Stop();
    void Clear();
    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    bool IsAlive() const { return emitting || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }

    // Advances emission and particles by `dt` seconds (LateUpdate passes
    // Time::deltaTime).
    void Simulate(float dt);
    // Billboards of the live particles.
    void AppendTo(DrawList& list) const;

    struct Particle {
        Vector3 position; // world or node space (worldSpace)
        Vector3 velocity;
        float age = 0, lifetime = 1;
        float size = 0.2f;
        Color color = Color::White();
        float rotation = 0, rotationSpeed = 0;
    };
    const std::vector<Particle>& Particles() const { return particles; }

    void OnEnable() override;
    void LateUpdate() override;
    static void Register();

private:
    void Emit(int count);
    float Draw(float lo, float hi);
    Color ColorAt(const Particle& p) const;

    std::vector<Particle> particles;
    std::mt19937 rng;
    bool playing = false, emitting = false;
    bool playPending = false; // enabled with playOnAwake: play at the next LateUpdate
    float emitTime = 0; // seconds into the current emission cycle
    int emitted = 0; // particles `rate` gave in the current cycle
    std::shared_ptr<const Image> textureData;
};

} // namespace engine
