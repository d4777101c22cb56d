#pragma once
#include <nlohmann/json_fwd.hpp>

namespace engine {
class BindContext;
}

// A range of real numbers to draw from.
class RandomValue {
public:
    float min = 0.0f;
    float max = 0.0f;

    RandomValue() = default;
    RandomValue(float min, float max) : min(min), max(max) {}

    // A uniformly distributed value between min and max, both included, from the game's random generator.
    // A reversed range (min > max) draws between the same two ends.
    float GetValue() const;
};

// Scene and asset data: {"min": 1.5, "max": 3}; a member left out stays 0.
bool ReadValue(const nlohmann::json& j, RandomValue& out, engine::BindContext& ctx);
