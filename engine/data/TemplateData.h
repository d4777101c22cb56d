#pragma once
// Internal to the data layer: how a template keeps its parsed object tree.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/Template.h"

namespace engine {

struct Template::Data {
    nlohmann::json root;  // one object entry, scene-file format
};

class Transform;
// Builds one instance of a template's tree into `scene` (under `parent` when given).
GameObject* BuildTemplateInstance(const Template& t, Scene& scene, Transform* parent, std::string& error);

}  // namespace engine
