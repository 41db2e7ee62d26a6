#pragma once
// The camera rig's move from the placement view to the battle view: the
// authored animator state "CameraMovement" on the rig's own node. Reset holds
// its first pose (speed 0); Play runs it once. Shake adds a short, fading
// jolt on top of the pose (kills): applied after the animator, taken off
// again before the next frame's pose, so it never drifts the rig.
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

    void Reset();
    void Play();
    // Starts a jolt of `strength` world units fading over `seconds`; a
    // stronger one running keeps going.
    void Shake(float strength, float seconds);

    void Awake() override;
    void LateUpdate() override;
    static void Register();

private:
    float shakeLeft = 0, shakeLength = 0, shakeStrength = 0;
    bool hasOffset = false;
    engine::Vector3 shakeOffset, shakenPosition;
};
