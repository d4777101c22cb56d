/*
 * Builds configs from JSON that names templates. FromText maps each key to a pointer field and
 * loads the named template right away, so a config is returned only if each template it names was
 * loaded. Load shares parsed configs by name through the asset cache, and ReadValue resolves such
 * a name in scene data.
 */
#include "game/util/ObjectPoolConfig.h"

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "game/util/ConfigAssetCache.h"

std::shared_ptr<ObjectPoolConfig> ObjectPoolConfig::FromText(const std::string& text, std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<ObjectPoolConfig> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("expected a JSON object");

    auto config = std::make_shared<ObjectPoolConfig>();
    for (const auto& [key, value] : j.items()) {
        // Points at the field to fill; a null target marks an unknown key, which refuses the whole
        // asset.
        std::shared_ptr<const engine::Template>* target = key == "HitFx"          ? &config->HitFx
                                                          : key == "DestructFx"   ? &config->DestructFx
                                                          : key == "ChangeToolFx" ? &config->ChangeToolFx
                                                                                  : nullptr;
        if (!target) return fail("unknown field '" + key + "'");
        // Null is allowed and leaves the field as the new config has it.
        if (value.is_null()) continue;
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            return fail(key + ": expected a template name or null");
        *target = engine::Template::Load(value.get<std::string>());
        if (!*target) return fail(key + ": template '" + value.get<std::string>() + "' could not be loaded");
    }
    return config;
}

std::shared_ptr<const ObjectPoolConfig> ObjectPoolConfig::Load(const std::string& name) {
    return ConfigAssetCache<ObjectPoolConfig>::Load(name, "ObjectPoolConfig");
}

// Only the cache lets go: holders of a config keep it, together with its templates.
void ObjectPoolConfig::PurgeCache() { ConfigAssetCache<ObjectPoolConfig>::Purge(); }

bool ReadValue(const nlohmann::json& j, std::shared_ptr<const ObjectPoolConfig>& out, engine::BindContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the name of an ObjectPoolConfig asset";
        return false;
    }
    auto config = ObjectPoolConfig::Load(j.get<std::string>());
    // A failed load leaves `out` as it was, whereas null in the data is valid and clears it.
    if (!config) {
        ctx.error = "ObjectPoolConfig '" + j.get<std::string>() + "' could not be loaded";
        return false;
    }
    out = std::move(config);
    return true;
}
