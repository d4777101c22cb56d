#include "game/util/RandomValue.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/Random.h"
#include "engine/data/ComponentRegistry.h"

float RandomValue::GetValue() const { return engine::Random::Range(std::min(min, max), std::max(min, max)); }

bool ReadValue(const nlohmann::json& j, RandomValue& out, engine::BindContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected an object {\"min\": ..., \"max\": ...}";
        return false;
    }
    RandomValue read;
    for (const auto& [key, value] : j.items()) {
        float* target = key == "min" ? &read.min : key == "max" ? &read.max : nullptr;
        if (!target) {
            ctx.error = "unknown member '" + key + "' (expected min and max)";
            return false;
        }
        if (!engine::ReadValue(value, *target, ctx)) {
            ctx.error = "'" + key + "': " + ctx.error;
            return false;
        }
    }
    out = read;
    return true;
}
