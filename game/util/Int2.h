#pragma once
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class BindContext;
}

// A pair of whole numbers (a grid cell, a size in cells).
class Int2 {
public:
    int x = 0;
    int y = 0;

    Int2() = default;
    Int2(int x, int y) : x(x), y(y) {}

    friend bool operator==(const Int2&, const Int2&) = default;
};

// Scene and asset data: {"x": 1, "y": 2}; a member left out stays 0.
bool ReadValue(const nlohmann::json& j, Int2& out, engine::BindContext& ctx);
