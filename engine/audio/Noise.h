#pragma once
#include <algorithm>
#include <cstdint>

namespace engine {

// Seeded noise for synthesised clips (xorshift): the same seed gives the same sound every build.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state(seed ? seed : 0x9E3779B9u) {}

    // Uniform white noise in [-1, 1].
    float White() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
    // Brown (red) noise: integrated white noise, kept within [-1, 1]; a low rumble.
    float Brown() {
        brown = std::clamp((brown + 0.02f * White()) * 0.998f, -1.0f, 1.0f);
        return std::clamp(brown * 3.0f, -1.0f, 1.0f);  // leaky sum: about 0.55 standard deviation
    }

private:
    uint32_t state;
    float brown = 0;
};

}  // namespace engine
