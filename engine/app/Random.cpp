/*
 * Draws numbers for the game from one shared generator, which starts from a random_device value
 * until Seed restarts its sequence.
 */
#include "engine/app/Random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range gives its lower bound and draws nothing, so the sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return minInclusive + (maxInclusive - minInclusive) * value();
}

float Random::value() {
    // 2^24 + 1 equally likely steps, both ends included.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    // Both numbers fit a float exactly: a draw of 2^23 gives 0.5.
    return static_cast<float>(d(Generator())) / static_cast<float>(1u << 24);
}

}  // namespace engine
