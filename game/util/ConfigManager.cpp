#include "game/util/ConfigManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"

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
    std::string text;
    if (j.is_string())
        text = j.get<std::string>();
    else if (j.is_object())
        text = j.dump();
    else {
        ctx.error = "expected a JSON object or its text";
        return false;
    }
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
