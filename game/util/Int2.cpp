#include "game/util/Int2.h"

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"

bool ReadValue(const nlohmann::json& j, Int2& out, engine::BindContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected an object {\"x\": ..., \"y\": ...}";
        return false;
    }
    Int2 read;
    for (const auto& [key, value] : j.items()) {
        int* target = key == "x" ? &read.x : key == "y" ? &read.y : nullptr;
        if (!target) {
            ctx.error = "unknown member '" + key + "' (expected x and y)";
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
