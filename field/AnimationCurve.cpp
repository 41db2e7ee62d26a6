/*
 * Samples a curve by walking its keys in order and interpolating within the first segment that
 * reaches the given time.
 */
#include "field/AnimationCurve.h"

float AnimationCurve::Evaluate(float time) const
{
    if (keys.empty())
        return 0.0f;
    if (time <= keys.front().x)
        return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        const engine::Vector2 a = keys[i - 1], b = keys[i];
        // With keys (0, 0), (1, 2), (1, 7), time 0.5 gives 1, time 1 gives 2, and any later time
        // gives 7.
        if (time <= b.x) {
            float span = b.x - a.x;
            return span > 0 ? engine::Lerp(a.y, b.y, (time - a.x) / span) : b.y;
        }
    }
    return keys.back().y;
}

float AnimationCurveTool::MaxTime(const AnimationCurve& curve)
{
    return curve.keys.empty() ? 0.0f : curve.keys.back().x;
}
