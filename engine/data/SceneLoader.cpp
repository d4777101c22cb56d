/*
 * Builds scene objects from JSON and hooks that into scene loading. Install reads the build list
 * and gives the scene manager two callbacks: one reads and parses a scene's text, the other turns
 * the parsed data into objects. A Builder walks one file's tree, creating objects, filling
 * components and starting a nested Builder for a template instance; references wait as fixups
 * until the file's objects exist. The nested builders share the scene and the limits, but ids and
 * fixups belong to one file. The first error stops a build, and the objects made so far are
 * discarded.
 */
#include "engine/data/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/Template.h"
#include "engine/data/TemplateData.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Scene files by build index, in the order of the names given to the scene manager. Install
// replaces the list as a whole.
std::vector<std::string> _sceneFiles;

// Holds what one file's references need: the objects by id, and the work put off until they exist.
// A template has a context of its own, so its ids cannot clash with those of the scene or of
// another instance.
class FileBindContext final : public BindContext {
public:
    GameObject* FindById(const std::string& id) const override {
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    }
    void Defer(std::function<bool(BindContext&)> fixup) override { fixups.push_back(std::move(fixup)); }
    std::map<std::string, GameObject*> ids;
    std::vector<std::function<bool(BindContext&)>> fixups;
};

// Why a text is not valid JSON (with the position nlohmann reports).
std::string SyntaxError(const std::string& text) {
    // The callers parse without exceptions and learn only that the text is bad; parsing again with
    // exceptions on gives the reason and position.
    try {
        nlohmann::json parsed = nlohmann::json::parse(text);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

// Limits far beyond any real scene, so that a broken or hostile file is refused instead of
// exhausting the stack, the memory or the patience of the player.
constexpr int MAX_DEPTH = 100;                 // nesting of children and templates, from a root
constexpr size_t MAX_OBJECTS = 100000;         // objects one file (with its templates) may create
constexpr float MAX_POSITION = 100000.0f;      // metres from the parent, on each axis
constexpr float MAX_SCALE = 10000.0f;          // on each axis
constexpr size_t MAX_BODIES = SceneLoader::MAX_BODIES;

// What one build shares with the builds of the templates it instances.
struct BuildLimits {
    // Counts entries built, not just objects: an instance of a three-part template adds four, one
    // for its entry in the scene and three for the parts.
    size_t objects = 0;
    size_t bodies = 0;
    std::vector<std::string> templates;  // the chain of templates being instanced, outermost first
};

// Builds the tree of one file or of one template instance. A failing Build leaves its reason in
// `error`, or in the outer builder's, and undoes nothing: the objects stay in `created` for the
// caller to discard.
struct Builder {
    Scene& scene;
    std::string file;
    BuildLimits& limits;
    int baseDepth = 0;  // depth of this file's root inside the file that instances it
    FileBindContext ctx;
    std::vector<GameObject*> created;
    std::string error;
    // While a template instance is built: the scene's builder, which owns the instance's overrides
    // (they are applied to each part as it is built, so objects come into being in the same order
    // as if the whole tree were written out in the scene), and the parts they have reached.
    Builder* outer = nullptr;
    // Points into the JSON of the file that holds the instance, so that JSON must outlive the
    // build.
    const Json* overrides = nullptr;
    std::string instancePath;
    std::string rootPath;
    std::set<std::string> applied;
    // Set when the reason was written to the outer builder, so that this one's empty `error` does
    // not replace it.
    bool failedInOuter = false;

    bool Fail(const std::string& path, const std::string& what) {
        error = file + ": object '" + path + "': " + what;
        return false;
    }

    bool ReadVector(const Json& o, const char* field, float limit, glm::vec3& v, const std::string& path) {
        const Json& j = o[field];
        auto beyond = [&](double value) {
            std::string bound = std::to_string(static_cast<int>(limit));
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.9g", value);
            return Fail(path,
                        std::string("field '") + field + "': " + shown + " is outside -" + bound + " to " + bound);
        };
        // This field's own limit is checked first: the general number reader allows a wider range,
        // and its message would name that one.
        if (j.is_array() && j.size() == 3)
            for (const Json& e : j)
                if (e.is_number() && !(std::abs(e.get<double>()) <= limit)) return beyond(e.get<double>());
        if (!ReadValue(j, v, ctx)) return Fail(path, std::string("field '") + field + "': " + ctx.error);
        // Checks the floats as they were stored. Written as not-within rather than beyond, so that
        // a NaN, for which <= is false, is refused too.
        for (int i = 0; i < 3; ++i)
            if (!(std::abs(v[i]) <= limit)) return beyond(v[i]);
        return true;
    }

    // A missing key leaves that part of the transform as it is. Overrides rely on this: one that
    // gives only a position keeps the template's rotation and scale.
    bool ReadPlacement(const Json& o, GameObject& go, const std::string& path) {
        glm::vec3 v;
        if (o.contains("position")) {
            if (!ReadVector(o, "position", MAX_POSITION, v, path)) return false;
            go.transform().SetLocalPosition(v);
        }
        if (o.contains("rotation")) {
            if (!ReadVector(o, "rotation", FLOAT_FIELD_LIMIT, v, path)) return false;
            go.transform().SetLocalEulerAngles(v);
        }
        if (o.contains("scale")) {
            if (!ReadVector(o, "scale", MAX_SCALE, v, path)) return false;
            go.transform().SetLocalScale(v);
        }
        return true;
    }

    // Serves plain objects, template instances and overrides alike, and changes only what the
    // entry names. Tags and layer names are checked against ProjectSettings, so those must be
    // loaded before a scene is built.
    bool ReadHeader(const Json& o, GameObject& go, const std::string& path) {
        if (o.contains("name")) {
            if (!o["name"].is_string()) return Fail(path, "field 'name': expected a text");
            go.name = o["name"].get<std::string>();
        }
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) return Fail(path, "field 'tag': expected a text");
            std::string tag = o["tag"].get<std::string>();
            if (!ProjectSettings::Get().HasTag(tag)) return Fail(path, "field 'tag': unknown tag '" + tag + "'");
            go.tag = tag;
        }
        if (o.contains("layer")) {
            auto& l = o["layer"];
            // Stays -1 for an unknown name and for a value that is neither text nor whole number,
            // such as 2.5, so one check below refuses them all.
            int layer = -1;
            if (l.is_string()) layer = ProjectSettings::Get().NameToLayer(l.get<std::string>());
            else if (l.is_number_integer()) layer = l.get<int>();
            if (layer < 0 || layer >= 32) return Fail(path, "field 'layer': unknown layer " + DescribeJson(l));
            go.layer = layer;
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) return Fail(path, "field 'active': expected true or false");
            go.SetActive(o["active"].get<bool>());
        }
        return ReadPlacement(o, go, path);
    }

    // Creates the object of one entry and then its children, depth first. The order within an
    // entry is fixed: object or template instance, id, header, components, the override from the
    // outer file, own children, children added by the override. Returns nullptr on failure, with
    // the part built so far still in the scene.
    GameObject* Build(const Json& o, Transform* parent, const std::string& parentPath, int depth = 0) {
        if (!o.is_object()) {
            Fail(parentPath.empty() ? "?" : parentPath + "/?", "an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "GameObject";
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // Stops the recursion before anything is created: from a root at 0, depth 99 is built and
        // 100 refused. A template's tree counts on from the depth of its instance.
        if (baseDepth + depth >= MAX_DEPTH) {
            Fail(path, "objects nested more than " + std::to_string(MAX_DEPTH) + " deep");
            return nullptr;
        }
        // Counted before the test, so entry 100000 passes and the next is refused.
        if (++limits.objects > MAX_OBJECTS) {
            Fail(path, "more than " + std::to_string(MAX_OBJECTS) + " objects");
            return nullptr;
        }
        static const char* known[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                      "scale", "components", "children", "template", "overrides"};
        for (auto& [key, value] : o.items()) {
            if (IsComment(key)) continue;
            bool ok = false;
            for (const char* k : known) ok |= key == k;
            if (!ok) {
                Fail(path, "unknown key '" + key + "'");
                return nullptr;
            }
        }
        GameObject* go = nullptr;
        if (o.contains("template")) {
            if (!o["template"].is_string()) {
                Fail(path, "field 'template': expected a template name");
                return nullptr;
            }
            if (o.contains("components") || o.contains("children")) {
                Fail(path, "a template instance cannot list components or children (use \"overrides\")");
                return nullptr;
            }
            std::string templateName = o["template"].get<std::string>();
            auto& chain = limits.templates;
            // Looks for the template among those now being built, not those built before, so using
            // one twice side by side is fine. With A containing B and B asking for A, the message
            // shows A -> B -> A.
            if (std::find(chain.begin(), chain.end(), templateName) != chain.end()) {
                std::string cycle;
                for (auto& n : chain) cycle += n + " -> ";
                Fail(path, "field 'template': template '" + templateName + "' includes itself (" + cycle + templateName + ")");
                return nullptr;
            }
            auto t = Template::Load(templateName);
            if (!t) {
                Fail(path, "template '" + templateName + "' cannot be loaded");
                return nullptr;
            }
            const Json* overrides = nullptr;
            if (o.contains("overrides")) {
                overrides = &o["overrides"];
                if (!overrides->is_object()) {
                    Fail(path, "'overrides' must map part paths to changes");
                    return nullptr;
                }
                for (auto& [partPath, change] : overrides->items())
                    if (!IsComment(partPath) && !change.is_object()) {
                        Fail(path, "override '" + partPath + "': expected an object");
                        return nullptr;
                    }
            }
            std::string sub;
            std::set<std::string> applied;
            // This builder goes in as the outer one. The parts then get its overrides as they are
            // built, and their objects land in `created` here even after a failure.
            go = BuildTemplateInto(*t, scene, parent, created, sub, limits, baseDepth + depth, this, overrides, path, &applied);
            if (!go) {
                // An empty text means the reason is already in this builder's `error`, where Fail
                // would overwrite it.
                if (!sub.empty()) Fail(path, sub);
                return nullptr;
            }
            if (overrides)
                for (auto& [partPath, change] : overrides->items())
                    if (!IsComment(partPath) && !applied.count(partPath)) {
                        // An override that reached no part fails the file. FindPart reports a
                        // missing or doubled name itself; it can also find the part, for instance
                        // when it belongs to a template nested in this one, whose builder looks
                        // only at the overrides of its own instance entry.
                        if (FindPart(*go, partPath, path)) Fail(path, "override '" + partPath + "' was not applied");
                        return nullptr;
                    }
        } else {
            if (o.contains("overrides")) {
                Fail(path, "'overrides' belongs to a template instance");
                return nullptr;
            }
            go = scene.CreateObject(name);
            // Recorded at once, so that an error further on in this entry still gets the object
            // discarded.
            created.push_back(go);
            if (parent) go->transform().SetParent(parent, false);
        }
        if (o.contains("id")) {
            if (!o["id"].is_string()) {
                Fail(path, "field 'id': expected a text");
                return nullptr;
            }
            std::string id = o["id"].get<std::string>();
            // Ids are unique within a file. The id of an instance stands for the template's root
            // object, and a reference elsewhere in this file finds it by that.
            if (ctx.ids.count(id)) {
                Fail(path, "duplicate id '" + id + "'");
                return nullptr;
            }
            ctx.ids[id] = go;
        }
        // For a template instance this comes after the template and its overrides, so a position
        // in the entry wins over one in the template and over one in the override of "".
        if (!ReadHeader(o, *go, path)) return nullptr;
        if (o.contains("components")) {
            auto& list = o["components"];
            if (!list.is_array()) {
                Fail(path, "'components' must be an array");
                return nullptr;
            }
            bool isBody = false;
            for (auto& c : list) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Fail(path, "every component needs a \"type\"");
                    return nullptr;
                }
                std::string typeName = c["type"].get<std::string>();
                const ComponentType* type = ComponentRegistry::Get().Find(typeName);
                if (!type) {
                    Fail(path, "unknown component '" + typeName + "'");
                    return nullptr;
                }
                // Bodies are counted by object: one with two components of such types adds 1, not
                // 2.
                if (type->physicsBody && !isBody) {
                    isBody = true;
                    if (++limits.bodies > MAX_BODIES) {
                        Fail(path, "more than " + std::to_string(MAX_BODIES) +
                                       " physics bodies (objects with a rigid body or a collider)");
                        return nullptr;
                    }
                }
                Component* component = go->AddComponent(typeName);
                if (!SetFields(*component, *type, c, path)) return nullptr;
            }
        }
        const Json* change = OverrideOf(path);
        // Two siblings with the same name share a path, and the override could mean either, so the
        // second to arrive is refused.
        if (change && !applied.insert(RelativePath(path)).second) {
            outer->Fail(instancePath, "override '" + RelativePath(path) + "': two parts have that path");
            failedInOuter = true;
            return nullptr;
        }
        // The outer builder applies the change, so references in it are looked up among the ids of
        // the outer file. The part has its own components by now, which ApplyChange needs to find.
        if (change && !outer->ApplyChange(*change, *go, RelativePath(path), PartName(path))) {
            failedInOuter = true;
            return nullptr;
        }
        if (o.contains("children")) {
            auto& list = o["children"];
            if (!list.is_array()) {
                Fail(path, "'children' must be an array");
                return nullptr;
            }
            for (auto& child : list)
                if (!Build(child, &go->transform(), path, depth + 1)) return nullptr;
        }
        // Added children follow the part's own. They are built by the outer builder too: their ids
        // and messages belong to the file that wrote the override.
        if (change && change->contains("children")) {
            auto& list = (*change)["children"];
            if (!list.is_array()) {
                outer->Fail(instancePath, "override '" + RelativePath(path) + "': 'children' must be an array");
                failedInOuter = true;
                return nullptr;
            }
            for (auto& child : list)
                if (!outer->Build(child, &go->transform(), PartName(path))) {
                    failedInOuter = true;
                    return nullptr;
                }
        }
        return go;
    }

    // For a template's builder: a part's path relative to the instance root ("" is the root), the
    // part's name as the scene file's messages give it, and the override of that part, if any.
    std::string RelativePath(const std::string& path) const {
        // With the root "Car", "Car/Wheels/Front" gives "Wheels/Front"; the + 1 skips the slash.
        return path.size() > rootPath.size() ? path.substr(rootPath.size() + 1) : "";
    }
    std::string PartName(const std::string& path) const {
        std::string rel = RelativePath(path);
        return rel.empty() ? instancePath : instancePath + "/" + rel;
    }
    const Json* OverrideOf(const std::string& path) {
        if (!overrides) return nullptr;
        if (rootPath.empty()) rootPath = path;  // the first object built is the root
        auto it = overrides->find(RelativePath(path));
        return it == overrides->end() ? nullptr : &*it;
    }

    // Sets the fields of one component entry ({"type": ..., "field": value, ...}) on `component`.
    bool SetFields(Component& component, const ComponentType& type, const Json& c, const std::string& path) {
        // Serves component entries and override maps. nlohmann::json keeps keys sorted, so fields
        // are set in alphabetical order, and a setter must not count on the order in the file.
        const std::string& typeName = type.name;
        for (auto& [key, value] : c.items()) {
            if (key == "type" || IsComment(key)) continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    return Fail(path, "component '" + typeName + "', field 'enabled': expected true or false");
                component.SetEnabled(value.get<bool>());
                continue;
            }
            auto field = type.fields.find(key);
            if (field == type.fields.end()) return Fail(path, "component '" + typeName + "': unknown field '" + key + "'");
            ctx.error.clear();
            // Deferred reference fixups report through the same path.
            size_t before = ctx.fixups.size();
            if (!field->second(component, value, ctx))
                return Fail(path, "component '" + typeName + "', field '" + key + "': " + ctx.error);
            // Wraps the fixups this field has just added, in their places, so that a failure in
            // Finish, when the path is no longer at hand, still names object, component and field.
            for (size_t i = before; i < ctx.fixups.size(); ++i) {
                auto inner = std::move(ctx.fixups[i]);
                std::string where = file + ": object '" + path + "': component '" + typeName + "', field '" + key + "': ";
                ctx.fixups[i] = [inner, where](BindContext& b) {
                    if (inner(b)) return true;
                    b.error = where + b.error;
                    return false;
                };
            }
        }
        return true;
    }

    // The part of a template instance named by a path of child names ("" is the instance itself).
    GameObject* FindPart(GameObject& root, const std::string& partPath, const std::string& path) {
        // Walks down one name at a time and fails if a name is missing or two siblings share it.
        // "Wheels/Front" takes the slash at 6, finds "Wheels", goes on from 7 and ends at "Front";
        // "" skips the loop and gives the root.
        Transform* at = &root.transform();
        size_t start = 0;
        while (!partPath.empty() && start <= partPath.size()) {
            size_t slash = partPath.find('/', start);
            std::string name = partPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Transform* found = nullptr;
            for (int i = 0; i < at->childCount(); ++i) {
                Transform* child = at->GetChild(i);
                if (child->gameObject().name != name) continue;
                if (found) {
                    Fail(path, "override '" + partPath + "': two parts are named '" + name + "'");
                    return nullptr;
                }
                found = child;
            }
            if (!found) {
                Fail(path, "override '" + partPath + "': the template has no part '" + name + "'");
                return nullptr;
            }
            at = found;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return &at->gameObject();
    }

    // One part's override: {"position": ..., "components": {"Type": {fields}}, "children": [...]}
    // (the children are built by the template's builder once the part's own children exist).
    bool ApplyChange(const Json& change, GameObject& part, const std::string& partPath, const std::string& partName) {
        std::string where = "override '" + partPath + "'";
        // Gets back the instance's path by cutting the part's from the end:
        // "World/Car1/Wheels/Front" has 23 characters, and taking off 12 and the slash leaves
        // "World/Car1".
        std::string path = partName.substr(0, partName.size() - (partPath.empty() ? 0 : partPath.size() + 1));
        for (auto& [key, value] : change.items()) {
            if (IsComment(key)) continue;
            // "name" is not in the list, so an override cannot rename a part: it is by their names
            // that parts are found. "children" is let through for Build to handle.
            if (key == "tag" || key == "layer" || key == "active" || key == "position" || key == "rotation" ||
                key == "scale" || key == "components" || key == "children")
                continue;
            return Fail(path, where + ": unknown key '" + key + "'");
        }
        if (!ReadHeader(change, part, partName)) return false;
        if (!change.contains("components")) return true;
        auto& map = change["components"];
        if (!map.is_object()) return Fail(path, where + ": 'components' must map component types to fields");
        for (auto& [typeName, fields] : map.items()) {
            if (IsComment(typeName)) continue;
            if (!fields.is_object()) return Fail(partName, "component '" + typeName + "': expected an object of fields");
            // Looks through all the components, because a type the part has twice would leave open
            // which one is meant. An override changes a component the part has and cannot add one,
            // so the body count stays right.
            Component* match = nullptr;
            for (auto& c : part.Components()) {
                if (c->TypeName() != typeName) continue;
                if (match) return Fail(partName, "component '" + typeName + "': the part has more than one");
                match = c.get();
            }
            if (!match) return Fail(partName, "component '" + typeName + "': the part has none to override");
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            if (!type) return Fail(partName, "unknown component '" + typeName + "'");
            if (!SetFields(*match, *type, fields, partName)) return false;
        }
        return true;
    }

    // Runs the fixups in the order they were put off and stops at the first failure, whose text
    // already names the place. A fixup must not defer another, since that would grow the list
    // while it is being walked.
    bool Finish() {
        for (auto& fixup : ctx.fixups)
            if (!fixup(ctx)) {
                error = ctx.error;
                return false;
            }
        return true;
    }

    static GameObject* BuildTemplateInto(const Template& t, Scene& scene, Transform* parent,
                                         std::vector<GameObject*>& created, std::string& error,
                                         BuildLimits& limits, int depth, Builder* outer = nullptr,
                                         const Json* overrides = nullptr, const std::string& instancePath = "",
                                         std::set<std::string>* applied = nullptr);
};

void Discard(Scene& scene, std::vector<GameObject*>& created) {
    // Nothing has awoken yet: drop the objects without callbacks. Every object is let go of its
    // parent before any is dropped, so the list may hold parents and children in any order.
    for (GameObject* go : created) {
        // The list would otherwise keep pointers to components that are about to go.
        for (auto& c : go->Components()) std::erase(scene.PendingAwakeList(), c.get());
        go->transform().SetParent(nullptr, false);
    }
    for (auto it = created.rbegin(); it != created.rend(); ++it) scene.DiscardObject(*it);
    created.clear();
}

GameObject* Builder::BuildTemplateInto(const Template& t, Scene& scene, Transform* parent,
                                       std::vector<GameObject*>& created, std::string& error,
                                       BuildLimits& limits, int depth, Builder* outer, const Json* overrides,
                                       const std::string& instancePath, std::set<std::string>* applied) {
    // Filled by position, so the first seven members of Builder must keep their order; the later
    // ones take their defaults and are set by name.
    Builder inner{scene, "template '" + t.name() + "'", limits, depth, {}, {}, {}};
    inner.outer = outer;
    inner.overrides = overrides;
    inner.instancePath = instancePath;
    limits.templates.push_back(t.name());
    GameObject* root = inner.Build(t.Root(), parent, "");
    limits.templates.pop_back();
    if (!root || !inner.Finish()) {
        // A failed override has already said why, in the scene's own terms.
        error = inner.failedInOuter ? "" : inner.error;
        if (outer) {
            // The override's children hang under the template's parts: the scene drops them together.
            created.insert(created.end(), inner.created.begin(), inner.created.end());
        } else {
            // Built on its own, without an outer file: no other builder holds these objects, so
            // they go now.
            Discard(scene, inner.created);
        }
        return nullptr;
    }
    created.insert(created.end(), inner.created.begin(), inner.created.end());
    if (applied) *applied = std::move(inner.applied);
    return root;
}

// One scene's data between the two callbacks of Install: either `json` is set or `error` holds
// text, so `error` must be looked at before `json` is used.
struct JsonPrepared final : PreparedScene {
    std::shared_ptr<nlohmann::json> json;
    std::string error;
};

}  // namespace

// Builds all the objects or none. After a failure just the objects of this build are dropped; what
// the scene held before stays.
bool SceneLoader::BuildObjects(const Json& objectsJson, Scene& scene, const std::string& fileName, std::string& error) {
    if (!objectsJson.is_array()) {
        error = fileName + ": \"objects\" must be an array";
        return false;
    }
    scene.BeginBuild();
    BuildLimits limits;
    Builder b{scene, fileName, limits, 0, {}, {}, {}};
    bool ok = true;
    for (auto& o : objectsJson)
        if (!b.Build(o, nullptr, "")) {
            ok = false;
            break;
        }
    if (ok) ok = b.Finish();
    if (!ok) {
        error = b.error;
        // Done before EndBuild, so that the half-built objects are gone when the build closes.
        Discard(scene, b.created);
    }
    scene.EndBuild();
    return ok;
}

bool SceneLoader::BuildFromText(const std::string& text, Scene& scene, const std::string& fileName, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = fileName + ": not valid JSON (" + SyntaxError(text) + ")";
        return false;
    }
    if (!j.is_object() || !j.contains("objects")) {
        error = fileName + ": a scene file is an object with an \"objects\" array";
        return false;
    }
    return BuildObjects(j["objects"], scene, fileName, error);
}

std::string SceneLoader::SceneFile(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_sceneFiles.size())) return "";
    return _sceneFiles[static_cast<size_t>(buildIndex)];
}

std::optional<std::string> SceneLoader::ReadSceneText(int buildIndex, std::string& file, std::string& error) {
    file = SceneFile(buildIndex);
    if (file.empty()) {
        error = "scene " + std::to_string(buildIndex) + " is not in the build list";
        return std::nullopt;
    }
    auto text = Assets::ReadText("scenes/" + file);
    if (!text) error = file + ": cannot be read";
    return text;
}

// Checks the whole list before changing anything, so a bad one leaves the earlier scenes and
// callbacks in place.
bool SceneLoader::Install(const std::string& buildListPath) {
    auto text = Assets::ReadText(buildListPath);
    if (!text) return false;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error(buildListPath + ": expected {\"scenes\": [\"file.json\", ...]}");
        return false;
    }
    std::vector<std::string> files, names;
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            Log::Error(buildListPath + ": every scene entry must be a file name");
            return false;
        }
        std::string f = s.get<std::string>();
        files.push_back(f);
        auto slash = f.find_last_of('/');
        // "city/night.v2.json" becomes "night": the folders go first, then all from the first dot.
        std::string stem = f.substr(slash == std::string::npos ? 0 : slash + 1);
        names.push_back(stem.substr(0, stem.find('.')));
    }
    _sceneFiles = files;
    // "scenes/build.json" gives "scenes/". Without a slash, npos + 1 wraps to 0 and the folder is
    // empty.
    std::string dir = buildListPath.substr(0, buildListPath.find_last_of('/') + 1);
    auto& sm = SceneManager::Get();
    sm.SetBuildList(names);
    // Reads and parses without touching a scene, and returns its errors inside the result for the
    // builder to log. The folder is captured by value because the callback outlives this call.
    sm.SetPreparer([dir](int buildIndex) -> std::shared_ptr<PreparedScene> {
        auto prepared = std::make_shared<JsonPrepared>();
        std::string file = SceneFile(buildIndex);
        if (file.empty()) {
            prepared->error = "scene " + std::to_string(buildIndex) + " is not in the build list";
            return prepared;
        }
        auto text = Assets::ReadText(dir + file);
        if (!text) {
            prepared->error = file + ": cannot be read";
            return prepared;
        }
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            prepared->error = file + ": not valid JSON (" + SyntaxError(*text) + ")";
            return prepared;
        }
        prepared->json = std::make_shared<nlohmann::json>(std::move(j));
        return prepared;
    });
    sm.SetBuilder([](int buildIndex, const PreparedScene* p, Scene& scene) {
        auto* prepared = dynamic_cast<const JsonPrepared*>(p);
        std::string file = SceneFile(buildIndex);
        if (!prepared) {
            Log::Error("scene " + std::to_string(buildIndex) + " has no data");
            return false;
        }
        if (!prepared->error.empty()) {
            Log::Error(prepared->error);
            return false;
        }
        auto& j = *prepared->json;
        if (!j.is_object() || !j.contains("objects")) {
            Log::Error(file + ": a scene file is an object with an \"objects\" array");
            return false;
        }
        std::string error;
        if (!BuildObjects(j["objects"], scene, file, error)) {
            Log::Error(error);
            return false;
        }
        return true;
    });
    return true;
}

// Has no outer file and no overrides, and starts its own limits, so the counts do not add up over
// several calls. On failure the objects made are dropped and `error` says why.
GameObject* BuildTemplateInstance(const Template& t, Scene& scene, Transform* parent, std::string& error) {
    std::vector<GameObject*> created;
    BuildLimits limits;
    return Builder::BuildTemplateInto(t, scene, parent, created, error, limits, 0);
}

}  // namespace engine
