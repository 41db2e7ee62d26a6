#pragma once
// Replays and queries animator states on the base layer. A null animator
// answers false / does nothing.
#include "engine/render/Animator.h"

#include <string>

class AnimatorTool {
public:
    // Plays `name` from its beginning with no blend.
    static void Replay(engine::Animator* animator, const std::string& name);
    // Whether the current state is `name`.
    static bool IsName(const engine::Animator* animator, const std::string& name);
    // Whether the current state's normalized time is below 1 (false for a
    // looping state once its first cycle has passed).
    static bool IsPlaying(const engine::Animator* animator);
};
