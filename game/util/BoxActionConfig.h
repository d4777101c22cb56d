#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/util/EnumNames.h"

namespace engine {
class BindContext;
}

enum class BOX_ACTION : int32_t { OPEN_CAP = 0, WARNING = 1, TURN_OFF = 2 };

template <>
struct EnumNames<BOX_ACTION> {
    static constexpr std::string_view TYPE_NAME = "BOX_ACTION";
    static constexpr EnumMember<BOX_ACTION> MEMBERS[] = {
        {"OPEN_CAP", BOX_ACTION::OPEN_CAP}, {"WARNING", BOX_ACTION::WARNING}, {"TURN_OFF", BOX_ACTION::TURN_OFF}};
};

// A data asset: the box actions with their timings, as lists kept side by side.
// Stored in assets/config/NAME.json:
//   {"ListAction": ["OPEN_CAP", "WARNING"], "ListDuration": [0.5, 1], "ListDuration2": [],
//    "ListDelay": [0, 0.2], "ListDelay2": []}
// Actions may be written by name (any letter case) or by number; a list left out stays empty.
class BoxActionConfig {
public:
    std::vector<BOX_ACTION> ListAction;
    std::vector<float> ListDuration;
    std::vector<float> ListDuration2;
    std::vector<float> ListDelay;
    std::vector<float> ListDelay2;

    // Loads assets/config/NAME.json once and keeps it; nullptr (with a logged error) when the file is
    // missing or refused.
    static std::shared_ptr<const BoxActionConfig> Load(const std::string& name);
    // Parses the JSON text of one asset; nullptr with the reason in `error` when it is refused.
    static std::shared_ptr<BoxActionConfig> FromText(const std::string& text, std::string* error = nullptr);
    static void PurgeCache();
};

// Scene data: a field holding a BoxActionConfig names the asset ("BoxActionConfig") or is null.
bool ReadValue(const nlohmann::json& j, std::shared_ptr<const BoxActionConfig>& out, engine::BindContext& ctx);
