/*
 * Turns JSON into colours and materials and keeps one shared instance per asset name. A scene
 * value enters through ReadValue, which either builds an unnamed inline material with FromJson or
 * resolves a name through Load, which reads, parses and caches the asset file. Because a cached
 * material is handed out by shared pointer, changing its fields affects every holder. Error texts
 * are passed up to the caller, except in Load, which logs them and returns nullptr.
 */
#include "engine/render/Material.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/app/EngineState.h"
#include "engine/app/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// A function-local static is built on first use, so the map is ready even if another static
// initialiser asks for it.
std::map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// The variable exists only so that the purge is registered during static initialisation.
const int _reset = EngineState::AddReset([] { Material::PurgeCache(); });
}  // namespace

bool ReadColor(const nlohmann::json& j, glm::vec4& out, std::string& error) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form gives an opaque colour.
            float v[4] = {1, 1, 1, 1};
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) {
                    error = "bad colour '" + s + "'";
                    return false;
                }
                // Two hex digits make 0..255, scaled to 0..1: "#E53935" starts with E5 = 14 * 16 +
                // 5 = 229, so red is about 0.898.
                v[k] = float(hi * 16 + lo) / 255.0f;
            }
            out = {v[0], v[1], v[2], v[3]};
            return true;
        }
        error = "bad colour '" + s + "' (expected #RRGGBB or #RRGGBBAA)";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Collected in a local so that a bad component leaves `out` untouched; with three numbers
        // alpha stays 1.
        glm::vec4 c{1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                error = "colour components must be numbers";
                return false;
            }
            c[int(i)] = j[i].get<float>();
        }
        out = c;
        return true;
    }
    error = "expected a colour ([r,g,b(,a)] or \"#RRGGBB\")";
    return false;
}

std::shared_ptr<Material> Material::Create(const glm::vec4& color, std::string name) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->name = std::move(name);
    return m;
}

// Strict reader: an unknown key or a wrong type refuses the whole material, while an absent key
// keeps the struct's default.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& name, std::string& error) {
    if (!j.is_object()) {
        error = "a material must be a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "color") {
            if (!ReadColor(v, m->color, error)) return nullptr;
        } else if (key == "texture") {
            // A null texture means the same as leaving the key out.
            if (v.is_null()) continue;
            if (!v.is_string()) {
                error = "'texture' must be a texture name";
                return nullptr;
            }
            m->mainTexture = Texture::Load(v.get<std::string>());
            if (!m->mainTexture) {
                error = "no texture named '" + v.get<std::string>() + "'";
                return nullptr;
            }
        } else if (key == "smoothness") {
            if (!v.is_number()) {
                error = "'smoothness' must be a number";
                return nullptr;
            }
            m->smoothness = v.get<float>();
        } else if (key == "emission") {
            // Emission accepts the same forms as a colour, but its alpha is read and dropped.
            glm::vec4 e{0};
            if (!ReadColor(v, e, error)) return nullptr;
            m->emission = glm::vec3(e);
        } else if (key == "unlit") {
            if (!v.is_boolean()) {
                error = "'unlit' must be true or false";
                return nullptr;
            }
            m->unlit = v.get<bool>();
        } else if (key == "name" || key == "material") {
            // Accepted without effect, because the name comes from the caller's argument.
            continue;
        } else {
            error = "unknown material field '" + key + "'";
            return nullptr;
        }
    }
    return m;
}

// Only successes are cached. A missing or malformed file is read again on each call, so it can
// start working once the file is corrected.
std::shared_ptr<Material> Material::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string file = "materials/" + name + ".json";
    auto text = Assets::ReadText(file);
    if (!text) return nullptr;
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("Material " + file + ": not valid JSON");
        return nullptr;
    }
    std::string error;
    auto m = FromJson(j, name, error);
    if (!m) {
        Log::Error("Material " + file + ": " + error);
        return nullptr;
    }
    cache[name] = m;
    return m;
}

// Drops only the cache's own references. Materials still held elsewhere live on, and a later Load
// of the same name makes a separate instance.
void Material::PurgeCache() { Cache().clear(); }

bool ReadValue(const nlohmann::json& j, std::shared_ptr<Material>& out, BindContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    std::string name;
    if (j.is_string()) {
        name = j.get<std::string>();
    } else if (j.is_object() && j.contains("material")) {
        if (!j["material"].is_string()) {
            ctx.error = "'material' must be a material name";
            return false;
        }
        // When "material" is present it decides alone; other keys in the object are not looked at.
        name = j["material"].get<std::string>();
    } else if (j.is_object()) {
        // An inline material skips the cache, so each such scene value gets its own instance.
        std::string error;
        out = Material::FromJson(j, "", error);
        if (!out) ctx.error = error;
        return out != nullptr;
    } else {
        ctx.error = "expected a material name or object";
        return false;
    }
    out = Material::Load(name);
    if (!out) {
        ctx.error = "no usable material named '" + name + "' (assets/materials/" + name + ".json)";
        return false;
    }
    return true;
}

}  // namespace engine
