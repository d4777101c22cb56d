#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Scene;
class Transform;

// A scene object: a name, a tag, a physics layer, an active flag, a Transform and components.
// Scenes own their objects; objects own their components.
class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() const { return *transformComponent; }
    Scene& scene() const { return *ownerScene; }

    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(std::string_view other) const { return tag == other; }

    // Adds a component; Awake (and OnEnable when active) run at once unless the object is still
    // being built from scene data, in which case they run once the whole scene is built.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Adds a component by its registered type name (nullptr if unknown).
    Component* AddComponent(const std::string& typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (c->IsAlive() && !c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (c->IsAlive() && !c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    // This object and its descendants, depth-first in child order (inactive ones only if asked).
    void CollectHierarchy(std::vector<GameObject*>& out, bool includeInactive) const;

    // Creates an empty active object in the given scene (the active scene when null).
    static GameObject* Create(const std::string& name, Scene* scene = nullptr);
    // First active object with that name / tag in all loaded scenes, in load order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Scene;
    friend class SceneManager;
    friend class Transform;
    friend class Component;
    friend class SceneLifecycle;
    friend class ComponentIndex;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActive();  // runs OnEnable/OnDisable on this object and its children as needed
    void RemoveDestroyedComponents();
    std::vector<std::unique_ptr<Component>> components;
    Transform* transformComponent = nullptr;
    Scene* ownerScene = nullptr;
    bool activeFlag = true;
    uint64_t sceneOrder = 0;  // place among its scene's objects (ComponentIndex)
};

// Finds components of a type among the active objects of all loaded scenes, in load order.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace engine

#include "engine/scene/SceneQueries.h"
