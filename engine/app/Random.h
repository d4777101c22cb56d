#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one random generator of the game; seeded from the command line so runs can be repeated.
class Random {
public:
    static void Seed(uint64_t seed);
    // Whole number in [minInclusive, maxExclusive).
    static int Range(int minInclusive, int maxExclusive);
    // Real number in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static std::mt19937_64& Generator();
};

}  // namespace engine
