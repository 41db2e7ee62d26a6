#pragma once
// The shared random generator (seedable, deterministic for a seed). Game code
// draws all its randomness here so that headless runs repeat.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value(); // [0, 1]
    static std::mt19937_64& Engine();
};

} // namespace engine
