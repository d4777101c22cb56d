/*
 * Turns JSON templates into shared, unchanging trees and builds object copies from them. Load
 * looks in a cache guarded by a mutex and, on a miss, passes the asset text to FromText, which
 * checks its shape and keeps one root object. Instantiate hands that tree to
 * BuildTemplateInstance. Purging empties only the cache, so a template still held through a
 * shared_ptr stays usable.
 */
#include "engine/data/Template.h"

#include <map>
#include <mutex>

#include "engine/app/Application.h"
#include "engine/app/EngineState.h"
#include "engine/app/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/TemplateData.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::mutex _cacheMutex;
std::map<std::string, std::shared_ptr<const Template>> _cache;
// Both hooks come after the mutex and map because their callback uses them, and globals in one
// file are constructed in order of declaration.
const int _purger = Application::AddMemoryPurger([] { Template::PurgeCache(); });
const int _reset = EngineState::AddReset([] { Template::PurgeCache(); });
}  // namespace

Template::Template(std::string name, std::unique_ptr<Data> d) : templateName(std::move(name)), data(std::move(d)) {}
Template::~Template() = default;

const Json& Template::Root() const { return data->root; }

std::shared_ptr<const Template> Template::FromText(const std::string& name, const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Template> {
        if (error) *error = why;
        return nullptr;
    };
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("template '" + name + "': not valid JSON");
    if (j.is_object() && j.contains("objects")) {
        if (!j["objects"].is_array() || j["objects"].size() != 1)
            return fail("template '" + name + "': \"objects\" must hold exactly one root object");
        // Assignment takes its argument by value, so the entry is copied out before the array
        // holding it is replaced.
        j = j["objects"][0];
    }
    if (!j.is_object()) return fail("template '" + name + "': expected one object entry");
    auto d = std::make_unique<Data>();
    d->root = std::move(j);
    return std::make_shared<const Template>(name, std::move(d));
}

std::shared_ptr<const Template> Template::Load(const std::string& name) {
    {
        std::lock_guard lock(_cacheMutex);
        auto it = _cache.find(name);
        if (it != _cache.end()) return it->second;
    }
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') == 0) {
        Log::Error("Template name '" + name + "' is not allowed");
        return nullptr;
    }
    // Reading and parsing run without the lock. A failure is not cached, so the next call tries
    // again.
    auto text = Assets::ReadText("templates/" + name + ".json");
    if (!text) return nullptr;
    std::string error;
    auto t = FromText(name, *text, &error);
    if (!t) {
        Log::Error(error);
        return nullptr;
    }
    std::lock_guard lock(_cacheMutex);
    _cache[name] = t;
    return t;
}

void Template::PurgeCache() {
    std::lock_guard lock(_cacheMutex);
    _cache.clear();
}

GameObject* Template::Instantiate(const glm::vec3& position, const glm::quat& rotation, Scene* scene) const {
    if (!scene) scene = SceneManager::Get().SceneForNewObjects();
    scene->BeginBuild();
    std::string error;
    GameObject* root = BuildTemplateInstance(*this, *scene, nullptr, error);
    if (root) {
        // Placed before EndBuild, so the root is already in position when the Awake and OnEnable
        // calls held back by the build run.
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    } else {
        Log::Error(error);
    }
    // Also reached on failure, to match BeginBuild.
    scene->EndBuild();
    return root;
}

}  // namespace engine
