#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/Template.h"

namespace engine {
class BindContext;
}

// A data asset: the effect templates the object pool hands out.
// Stored in assets/config/NAME.json: {"HitFx": "templateName", "DestructFx": null, "ChangeToolFx": "..."}
// where each name is a template under assets/templates/; null or a member left out means none.
class ObjectPoolConfig {
public:
    std::shared_ptr<const engine::Template> HitFx;
    std::shared_ptr<const engine::Template> DestructFx;
    std::shared_ptr<const engine::Template> ChangeToolFx;

    // Loads assets/config/NAME.json once and keeps it; nullptr (with a logged error) when the file is
    // missing or refused, including when a named template cannot be loaded.
    static std::shared_ptr<const ObjectPoolConfig> Load(const std::string& name);
    static std::shared_ptr<ObjectPoolConfig> FromText(const std::string& text, std::string* error = nullptr);
    static void PurgeCache();
};

// Scene data: a field holding an ObjectPoolConfig names the asset ("ObjectPoolConfig") or is null.
bool ReadValue(const nlohmann::json& j, std::shared_ptr<const ObjectPoolConfig>& out, engine::BindContext& ctx);
