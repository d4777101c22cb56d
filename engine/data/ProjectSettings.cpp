/*
 * Keeps the project's tags, its 32 layer names and the matrix of which layers collide, and answers
 * lookups by name or number. Load starts from the defaults, lays the file's tags, layers and
 * ignored pairs over them in that order, and replaces the settings only when the whole file is
 * good. Layer names must be loaded before code turns them into numbers or masks, since a result
 * worked out earlier is not updated.
 */
#include "engine/data/ProjectSettings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/EngineState.h"
#include "engine/app/JsonNesting.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "engine/data/JsonExcerpt.h"

namespace engine {

namespace {
const int _reset = EngineState::AddReset([] { ProjectSettings::Get().SetDefaults(); });
}  // namespace

ProjectSettings& ProjectSettings::Get() {
    static ProjectSettings instance = [] {
        ProjectSettings s;
        s.SetDefaults();
        return s;
    }();
    return instance;
}

void ProjectSettings::SetDefaults() {
    tags = {"Untagged", "MainCamera"};
    layers = {};
    layers[0] = "Default";
    layers[2] = "Ignore Raycast";
    layers[5] = "UI";
    collisionMask.fill(0xffffffffu);
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

int ProjectSettings::NameToLayer(std::string_view name) const {
    // An unnamed layer holds an empty text, so without the empty check a lookup of "" would find
    // layer 1 of the defaults instead of failing.
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= 32) return "";
    return layers[static_cast<size_t>(layer)];
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (collisionMask[static_cast<size_t>(a)] >> b) & 1u;
}

// Sets both halves of the matrix, so LayersCollide gives the same answer in either order: with the
// defaults, (0, 5, false) turns mask 0 into 0xffffffdf and mask 5 into 0xfffffffe. Numbers outside
// 0 to 31 change nothing.
void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        auto& m = collisionMask[static_cast<size_t>(x)];
        m = collide ? (m | bit) : (m & ~bit);
    };
    set(a, b);
    set(b, a);
}

// {"tags": ["Car", ...], "layers": ["Default", "", ...] (index = layer number),
//  "collisions": {"ignore": [["Clip", "Stuff"], ...]}}
bool ProjectSettings::Load(const std::string& path) {
    std::string text, error;
    if (!SafeFile::Read(path, SafeFile::ASSET_CAP, text, error)) {
        Log::Error("Project settings '" + path + "' cannot be read: " + error);
        return false;
    }
    auto fail = [&](const std::string& why) {
        Log::Error("Project settings '" + path + "': " + why);
        return false;
    };
    nlohmann::json j;
    if (!ParseJson(text, j, error)) return fail(error);
    if (!j.is_object()) return fail("not a JSON object");
    ProjectSettings next;
    next.SetDefaults();
    if (j.contains("tags")) {
        if (!j["tags"].is_array()) return fail("'tags' must be an array of texts");
        for (auto& t : j["tags"]) {
            if (!t.is_string()) return fail("'tags' must be an array of texts");
            // The file's tags are added to the built-in ones, and a repeated tag is kept once.
            if (!next.HasTag(t.get<std::string>())) next.tags.push_back(t.get<std::string>());
        }
    }
    if (j.contains("layers")) {
        auto& l = j["layers"];
        if (!l.is_array() || l.size() > 32) return fail("'layers' must be an array of at most 32 texts");
        for (size_t i = 0; i < l.size(); ++i) {
            if (!l[i].is_string()) return fail("'layers' entry " + std::to_string(i) + " is not a text");
            // Replaces names by position: a list of three leaves layer 5 as "UI", while an empty
            // text at 5 takes that name away.
            next.layers[i] = l[i].get<std::string>();
        }
    }
    if (j.contains("collisions")) {
        auto& c = j["collisions"];
        if (!c.is_object()) return fail("'collisions' must be an object");
        if (c.contains("ignore")) {
            if (!c["ignore"].is_array()) return fail("'collisions.ignore' must be an array of layer pairs");
            for (auto& pair : c["ignore"]) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                    return fail("'collisions.ignore' must hold pairs of layer names");
                // Looked up in the new layer names, which is why layers are read before
                // collisions.
                int a = next.NameToLayer(pair[0].get<std::string>());
                int b = next.NameToLayer(pair[1].get<std::string>());
                if (a < 0 || b < 0) return fail("unknown layer in 'collisions.ignore': " + JsonExcerpt(pair));
                next.SetLayersCollide(a, b, false);
            }
        }
    }
    *this = next;
    return true;
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        int layer = ProjectSettings::Get().NameToLayer(n);
        // An unknown name adds no bit; by the defaults, "Default" and "UI" give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace engine
