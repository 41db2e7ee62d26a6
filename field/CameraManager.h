#pragma once
// The camera rig's move from the placement view to the battle view: the
// authored animator state "CameraMovement" on the rig's own node. Reset holds
// its first pose (speed 0); Play runs it once. Shake adds a short, fading
// jolt on top of the pose (kills, and hits that take a large share of their
// target's hit points): applied after the animator, taken off again before
// the next frame's pose, so it never drifts the rig. Nothing shakes while
// nothing draws (engine::Display::drawing false: headless).
#include "base/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

class CameraManager : public MonoSingleton<CameraManager> {
public:
    engine::Ref<engine::Animator> animator;

    // Scene values: the jolt of a kill, in world units, and how long it lasts.
    float killShake = 0.12f;
    float shakeSeconds = 0.22f;
    // Scene values: a hit that takes at least `bigHitShare` of its target's
    // maximum hit points (0..1; above 1: never) jolts by `bigHitShake`.
    float bigHitShare = 0.3f;
    float bigHitShake = 0.05f;

    void Reset();
    void Play();
    // Starts a jolt of `strength` world units fading over `seconds`; a
    // stronger one running keeps going.
    void Shake(float strength, float seconds);
    // The jolt of a hit that took `lossShare` of its target's maximum hit
    // points: the big-hit jolt when the share reaches bigHitShare. True when
    // it asked for one.
    bool ShakeForHit(float lossShare);
    // A jolt is running (its offset is applied in LateUpdate).
    bool IsShaking() const { return shakeLeft > 0; }

    void Awake() override;
    void LateUpdate() override;
    static void Register();

private:
    float shakeLeft = 0, shakeLength = 0, shakeStrength = 0;
    bool hasOffset = false;
    engine::Vector3 shakeOffset, shakenPosition;
};
