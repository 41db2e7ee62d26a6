/*
 * Draws share one engine, seeded with 12345 until InitState reseeds it, so the order of calls
 * shapes the results.
 */
#include "engine/core/Random.h"

namespace engine {
std::mt19937_64& Random::Engine()
{
    static std::mt19937_64 engine(12345);
    return engine;
}
void Random::InitState(std::uint64_t seed)
{
    Engine().seed(seed);
}
int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Both bounds are inclusive here, hence the minus one: Range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Engine());
}
float Random::Range(float minInclusive, float maxInclusive)
{
    // Equal or reversed bounds return without a draw, so the shared sequence does not advance.
    if (maxInclusive <= minInclusive)
        return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(Engine());
}
float Random::Value()
{
    return Range(0.0f, 1.0f);
}
} // namespace engine
