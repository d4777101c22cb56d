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

// In scene data the block may be written as JSON text or as the object itself:
//   {"type": "ConfigManager", "serializationData": {"volume": 0.5}}
// It is restored as soon as it is read; a block that cannot be read refuses the scene.
HAUL_COMPONENT(ConfigManager) {
    t.FieldWith("serializationData", [](ConfigManager& config, const engine::Json& j, engine::BindContext& ctx) {
        std::string text;
        if (j.is_string())
            text = j.get<std::string>();
        else if (j.is_object())
            text = j.dump();
        else {
            ctx.error = "expected a JSON object or its text";
            return false;
        }
        const std::string previous = config.serializationData;
        config.serializationData = text;
        std::string error;
        if (!config.RestoreFields(error)) {
            config.serializationData = previous;
            ctx.error = error;
            return false;
        }
        return true;
    });
}
