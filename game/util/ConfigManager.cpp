#include "game/util/ConfigManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"

namespace {

// Whether `j` nests containers more than `levels` deep; looks no deeper than that.
bool NestsDeeperThan(const engine::Json& j, int levels) {
    if (!j.is_structured()) return false;
    if (levels == 0) return true;
    for (const auto& member : j)
        if (NestsDeeperThan(member, levels - 1)) return true;
    return false;
}

// The fields kept here are numbers, texts, lists and maps of them: nothing real nests more than a
// few levels, and writing out a value that does would follow it all the way down.
constexpr int MAX_NESTING = 32;

}  // namespace

void ConfigManager::OnBeforeSerialize() {
    serializationData = ObjectSerializer::Write([this](FieldVisitor& fields) { SerializeFields(fields); });
}

bool ConfigManager::RestoreFields(std::string& error) {
    if (serializationData.empty()) return true;
    return ObjectSerializer::Read(serializationData, [this](FieldVisitor& fields) { SerializeFields(fields); }, error);
}

void ConfigManager::OnAfterDeserialize() {
    std::string error;
    if (!RestoreFields(error)) engine::Log::Error("[ConfigManager] serialization data not restored: " + error);
}

bool ConfigManager::ReadSerializationField(ConfigManager& config, const engine::Json& j, engine::BindContext& ctx) {
    if (!j.is_string() && !j.is_object()) {
        ctx.error = "expected a JSON object or its text";
        return false;
    }
    if (j.is_object() && NestsDeeperThan(j, MAX_NESTING)) {
        ctx.error = "the block nests deeper than " + std::to_string(MAX_NESTING) + " levels";
        return false;
    }
    std::string text = j.is_string() ? j.get<std::string>() : j.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    std::string previous = std::move(config.serializationData);
    config.serializationData = std::move(text);
    std::string error;
    if (!config.RestoreFields(error)) {
        config.serializationData = std::move(previous);
        ctx.error = error;
        return false;
    }
    return true;
}

HAUL_COMPONENT(ConfigManager) { ConfigManager::RegisterSerializationField(t); }
