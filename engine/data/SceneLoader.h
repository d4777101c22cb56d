#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"

namespace engine {

class Scene;

// Scene files: assets/scenes/build.json is {"scenes": ["splash.json", "level01.json", ...]}: the
// position in the list is the scene number and the file name (without .json) the scene name.
// Each scene is one JSON file; members other than "objects" are the game's own (ignored here).
// Keys starting with "_" are comments, in objects and components alike.
//
// {"objects": [ {"id": "car", "name": "Car", "tag": "Car", "layer": "Default", "active": true,
//                "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                "components": [ {"type": "CarController", "someField": 1} ],
//                "children": [ ... ],
//                "template": "name" (instead of components/children: an instance of a template),
//                "overrides": {"Part/Child": {"position": [..], "components": {"Type": {"field": v}},
//                                             "children": [ ... ]}} (a template instance only) } ] }
//
// An override names a part of the instance by the path of child names from its root ("" is the
// root); it may set placement, tag, layer, active, fields of a component the part has exactly one
// of, and append children. A path, component or field the template lacks refuses the file.
//
// A malformed file is refused whole with a message naming the file, the object and the field.
class SceneLoader {
public:
    // Objects with a rigid body or a collider one file (with its templates) may create. A shipped
    // level has under fifty. Bodies piled on one spot cost the physics step the square of their
    // number: a thousand take seconds a step, thirty thousand minutes.
    static constexpr size_t MAX_BODIES = 500;

    // Reads the build list and installs the scene builder into the SceneManager.
    static bool Install(const std::string& buildListPath = "scenes/build.json");
    // Builds objects described by `objectsJson` (an array) into `scene`; false + error when refused,
    // in which case nothing is left in the scene.
    static bool BuildObjects(const Json& objectsJson, Scene& scene, const std::string& fileName, std::string& error);
    static bool BuildFromText(const std::string& text, Scene& scene, const std::string& fileName, std::string& error);
    static std::string SceneFile(int buildIndex);
    // The text of scene `buildIndex`'s file (its name in `file`), or nullopt with `error` saying
    // why: not in the build list, or not readable.
    static std::optional<std::string> ReadSceneText(int buildIndex, std::string& file, std::string& error);
};

}  // namespace engine
