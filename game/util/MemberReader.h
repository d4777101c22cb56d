#pragma once
// Shared by the small value types: reads a JSON object whose members are some of the given names,
// all of one type, into a copy that replaces `out` only when everything was read.
#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"

template <class T, class V>
bool ReadNamedMembers(const nlohmann::json& j, T& out, engine::BindContext& ctx,
                      std::initializer_list<std::pair<const char*, V T::*>> members) {
    std::string names;
    for (auto& [name, member] : members) names += (names.empty() ? "" : " and ") + std::string(name);
    if (!j.is_object()) {
        ctx.error = "expected an object with " + names;
        return false;
    }
    T read = out;
    for (const auto& [key, value] : j.items()) {
        V T::*target = nullptr;
        for (auto& [name, member] : members)
            if (key == name) target = member;
        if (!target) {
            ctx.error = "unknown member '" + key + "' (expected " + names + ")";
            return false;
        }
        if (!engine::ReadValue(value, read.*target, ctx)) {
            ctx.error = "'" + key + "': " + ctx.error;
            return false;
        }
    }
    out = read;
    return true;
}
