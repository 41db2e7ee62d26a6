/*
 * Drives the camera rig in two layers: the animator poses it through Reset and Play, and
 * LateUpdate adds a fading jolt to that pose. Shake and ShakeForHit only set the jolt's strength
 * and timer; the node moves in LateUpdate, which first removes its previous offset.
 */
#include "field/CameraManager.h"

#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "field/AnimatorTool.h"

#include <cmath>

namespace {
const char* const movement = "CameraMovement";
}

void CameraManager::Awake()
{
    animator = GetNode()->GetComponent<engine::Animator>();
    Reset();
}

void CameraManager::Reset()
{
    engine::Animator* a = animator.Get();
    if (!a)
        return;
    // The order matters: rewind, apply the first pose at once, then freeze. Play has to restore
    // the speed that this sets to 0.
    AnimatorTool::Replay(a, movement);
    a->ApplyNow();
    a->SetSpeed(0);
}

void CameraManager::Play()
{
    engine::Animator* a = animator.Get();
    if (!a)
        return;
    a->SetSpeed(1);
    AnimatorTool::Replay(a, movement);
}

void CameraManager::Shake(float strength, float seconds)
{
    if (!engine::Display::drawing || !(seconds > 0) || !(strength > 0))
        return;
    // The running jolt counts at its faded strength: 0.12 over 0.22 s with 0.11 s left is 0.06, so
    // a new 0.05 is dropped and 0.08 takes over.
    float running = shakeLength > 0 ? shakeStrength * shakeLeft / shakeLength : 0;
    if (running > strength)
        return;
    shakeStrength = strength;
    shakeLength = shakeLeft = seconds;
}

bool CameraManager::ShakeForHit(float lossShare)
{
    // Written as a negated comparison so that a NaN share is rejected too.
    if (!engine::Display::drawing || !(lossShare >= bigHitShare))
        return false;
    Shake(bigHitShake, shakeSeconds);
    return true;
}

void CameraManager::LateUpdate()
{
    engine::Node* n = GetNode();
    engine::Vector3 p = n->GetLocalPosition();
    // Still where our last jolt put it (nothing posed it since): take it off.
    if (hasOffset && p == shakenPosition)
        p = p - shakeOffset;
    // The jolt has ended, so the unshaken position is written back once.
    if (hasOffset && shakeLeft <= 0)
        n->SetLocalPosition(p);
    hasOffset = false;
    if (shakeLeft <= 0)
        return;
    shakeLeft -= engine::Time::deltaTime;
    // The last step can take shakeLeft below 0; the clamp makes that offset zero instead of
    // reversing it.
    float k = shakeStrength * std::max(0.0f, shakeLeft / shakeLength);
    float t = static_cast<float>(engine::Time::time);
    shakeOffset = { k * std::sin(t * 97.0f), k * std::cos(t * 131.0f), 0 };
    shakenPosition = p + shakeOffset;
    n->SetLocalPosition(shakenPosition);
    hasOffset = true;
}

void CameraManager::Register()
{
    engine::RegisterType<CameraManager>("CameraManager")
        .Field("killShake", &CameraManager::killShake)
        .Field("shakeSeconds", &CameraManager::shakeSeconds)
        .Field("bigHitShare", &CameraManager::bigHitShare)
        .Field("bigHitShake", &CameraManager::bigHitShake)
        .Method("Reset", &CameraManager::Reset)
        .Method("Play", &CameraManager::Play);
}
