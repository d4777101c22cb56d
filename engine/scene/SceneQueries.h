/*
 * Implements the typed component lookups, either across all loaded scenes through ForEachObject or
 * within one object's hierarchy through CollectHierarchy. GameObject is used but not declared
 * here, so its full definition must come before this header.
 */
#pragma once
// Definitions of the scene-wide component lookups declared in GameObject.h.
#include <functional>
#include <vector>

namespace engine {

class Scene;
// Visits every object of every loaded scene (keep-alive scene last), in creation order.
void ForEachObject(const std::function<void(GameObject&)>& visit);

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject([&](GameObject& go) {
        // ForEachObject cannot be stopped early, so once something is found the remaining visits
        // return at once.
        if (found || go.IsDestroying() || (!includeInactive && !go.activeInHierarchy())) return;
        for (T* c : go.GetComponents<T>())
            if (includeInactive || c->enabled()) {
                found = c;
                return;
            }
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    // Objects already marked for destruction are left out, although they stay in their scene until
    // the flush.
    ForEachObject([&](GameObject& go) {
        if (go.IsDestroying() || (!includeInactive && !go.activeInHierarchy())) return;
        for (T* c : go.GetComponents<T>())
            if (includeInactive || c->enabled()) out.push_back(c);
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<GameObject*> objects;
    CollectHierarchy(objects, includeInactive);
    // The flag filters objects only: unlike the scene-wide lookups, this one also returns a
    // disabled component.
    for (GameObject* go : objects)
        if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> objects;
    CollectHierarchy(objects, includeInactive);
    std::vector<T*> out;
    for (GameObject* go : objects)
        for (T* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

}  // namespace engine
