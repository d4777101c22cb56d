#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene;
using Json = nlohmann::json;

// An object tree stored in assets/templates/NAME.json (same object format as scenes) that can be
// instanced any number of times.
class Template {
public:
    ~Template();
    const std::string& name() const { return templateName; }
    // Loads (and caches) a template by name; nullptr with a logged error if missing or malformed.
    static std::shared_ptr<const Template> Load(const std::string& name);
    // Parses a template from JSON text (tests, tools).
    static std::shared_ptr<const Template> FromText(const std::string& name, const std::string& text, std::string* error = nullptr);
    static void PurgeCache();

    // Creates a copy as a root object of `scene` (the active scene when null). Awake/OnEnable run
    // at once unless the scene is being built.
    GameObject* Instantiate(const glm::vec3& position, const glm::quat& rotation, Scene* scene = nullptr) const;

    struct Data;
    explicit Template(std::string name, std::unique_ptr<Data> data);
    const Json& Root() const;

private:
    std::string templateName;
    std::unique_ptr<Data> data;
};

// Instances a template (a thin alias that reads like the rest of the engine).
inline GameObject* Instantiate(const std::shared_ptr<const Template>& t, const glm::vec3& position,
                               const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    return t ? t->Instantiate(position, rotation) : nullptr;
}

}  // namespace engine
