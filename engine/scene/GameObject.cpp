/*
 * Owns an object's components and passes activity changes down its hierarchy. SetActive changes
 * only this object's flag; PropagateActive then has each component below compare its state with
 * the effective activity, which activeInHierarchy derives by walking up the parents. New
 * components go through Attach, which either refreshes them at once or queues them while the scene
 * is being built. The static searches skip inactive objects and those being destroyed.
 */
#include "engine/scene/GameObject.h"

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

GameObject::~GameObject() = default;

// An active child under an inactive parent yields false. The result is not cached, so the cost
// grows with depth.
bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transformComponent; t; t = t->parent())
        if (!t->gameObject().activeFlag) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeFlag == value) return;
    activeFlag = value;
    PropagateActive();
}

void GameObject::PropagateActive() {
    std::vector<GameObject*> hierarchy;
    // Inactive descendants are included as well; those whose effective state did not change get no
    // callback from the refresh.
    CollectHierarchy(hierarchy, true);
    for (GameObject* go : hierarchy) {
        bool active = go->activeInHierarchy();
        // Copy: OnEnable may add components.
        std::vector<Component*> list;
        for (auto& c : go->components) list.push_back(c.get());
        for (Component* c : list) {
            // Deactivation ends routines even of disabled components, since SetEnabled(false)
            // alone leaves them running.
            if (!active) RoutineScheduler::Get().StopAllOf(c);
            c->RefreshEnabledState();
        }
    }
}

void GameObject::CollectHierarchy(std::vector<GameObject*>& out, bool includeInactive) const {
    if (!includeInactive && !activeFlag) return;
    out.push_back(const_cast<GameObject*>(this));
    for (Transform* child : transformComponent->children) child->gameObject().CollectHierarchy(out, includeInactive);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Must be set before the refresh, which returns early without an owner.
    raw->owner = this;
    components.push_back(std::move(component));
    if (ownerScene && ownerScene->IsBuilding()) {
        ownerScene->pendingAwake.push_back(raw);
        return;
    }
    // Under an inactive object this runs nothing; Awake then waits for the refresh that first
    // finds the object active.
    raw->RefreshEnabledState();
}

Component* GameObject::AddComponent(const std::string& typeName) {
    const auto& create = Component::TypeHooks().create;
    auto component = create ? create(typeName) : nullptr;
    if (!component) return nullptr;
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

// Erasing frees the components and shifts the vector, so nothing may be iterating over it during
// this call.
void GameObject::RemoveDestroyedComponents() {
    std::erase_if(components, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
}

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
    if (!scene) scene = SceneManager::Get().SceneForNewObjects();
    return scene->CreateObject(name);
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& go) {
        // The lambda cannot end the walk, so the found test is what keeps the first match.
        if (!found && go.name == name && !go.IsDestroying() && go.activeInHierarchy()) found = &go;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& go) {
        if (!found && go.tag == tag && !go.IsDestroying() && go.activeInHierarchy()) found = &go;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& go) {
        if (go.tag == tag && !go.IsDestroying() && go.activeInHierarchy()) out.push_back(&go);
    });
    return out;
}

}  // namespace engine
