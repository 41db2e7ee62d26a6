/*
 * Thin wrappers over an engine animator that test the pointer before using it, so callers can pass
 * an unset one without checking first.
 */
#include "field/AnimatorTool.h"

void AnimatorTool::Replay(engine::Animator* animator, const std::string& name)
{
    if (animator)
        animator->Play(name, 0.0f);
}

bool AnimatorTool::IsName(const engine::Animator* animator, const std::string& name)
{
    return animator && animator->IsCurrentState(name);
}

bool AnimatorTool::IsPlaying(const engine::Animator* animator)
{
    return animator && animator->CurrentNormalizedTime() < 1.0f;
}
