/*
 * Freezes the camera rig at the start of one animator state and later lets that state run. Awake
 * caches the Animator that Reset and Play share; both do nothing without it.
 */
#include "battle/CameraManager.h"

#include "battle/AnimatorTool.h"
#include "engine/render/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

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
    AnimatorTool::Replay(a, movement);
    // The restarted state is applied at once, before the speed drops to 0, so the rig takes the
    // first pose now.
    a->ApplyNow();
    a->SetSpeed(0);
}

void CameraManager::Play()
{
    engine::Animator* a = animator.Get();
    if (!a)
        return;
    // Reset left the speed at 0, which would hold the restarted state on its first pose.
    a->SetSpeed(1);
    AnimatorTool::Replay(a, movement);
}

void CameraManager::Register()
{
    engine::RegisterType<CameraManager>("CameraManager")
        .Method("Reset", &CameraManager::Reset)
        .Method("Play", &CameraManager::Play);
}
