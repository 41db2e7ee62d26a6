#pragma once
// An authored curve: keys (time, value) in ascending time, linear between
// keys, the first value before the first key and the last after the last.
// As data: an array of [time, value] pairs.
#include "engine/core/Math.h"

#include <vector>

struct AnimationCurve {
    std::vector<engine::Vector2> keys; // x = time (seconds), y = value

    float Evaluate(float time) const;
};

class AnimationCurveTool {
public:
    // The time of the curve's last key; 0 for a curve without keys.
    static float MaxTime(const AnimationCurve& curve);
};
