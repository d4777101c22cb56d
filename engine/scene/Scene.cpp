/*
 * Owns the game objects of one scene and takes them from creation through waking to teardown.
 * CreateObject appends to the owning list, EndBuild wakes the components collected during a build,
 * and a move between scenes passes ownership from Release to Adopt. Callbacks can create or
 * destroy objects, so the loops that run them work on copies of handles.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

Scene::Scene(int buildIndex, std::string name)
    : index(buildIndex), sceneName(std::move(name)), sceneOrder(ComponentIndex::NextSceneOrder()) {}

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects)
        if (o->IsAlive() && !o->transform().parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::CreateObject(const std::string& name) {
    auto object = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = object.get();
    raw->name = name;
    raw->ownerScene = this;
    raw->sceneOrder = ComponentIndex::NextObjectOrder();
    objects.push_back(std::move(object));
    auto transform = std::unique_ptr<Transform>(new Transform());
    raw->transformComponent = transform.get();
    raw->Attach(std::move(transform));
    return raw;
}

void Scene::EndBuild() {
    // Builds nest: at depth 2 the first call lowers it to 1 and returns, and the second reaches 0
    // and wakes the batch. Without an open build the call does nothing.
    if (buildDepth == 0 || --buildDepth > 0) return;
    std::vector<Component*> batch;
    // Emptying the member first keeps components added during Awake out of the vectors walked
    // below. The handles then skip whatever an earlier callback destroyed.
    batch.swap(pendingAwake);
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    Scene* previous = SceneManager::Get().SceneForNewObjects();
    SceneManager::Get().SetBuildingScene(this);
    for (auto& c : refs)
        if (c && c->gameObject().activeInHierarchy()) c->RunAwake();
    // A second loop, so that the Awake calls above are finished before the first enabled state is
    // refreshed.
    for (auto& c : refs)
        if (c) c->RefreshEnabledState();
    SceneManager::Get().SetBuildingScene(previous == this ? nullptr : previous);
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject& moved = *object;
    // Unlist sees the old scene and order, Relist the new ones, so both assignments must stay
    // between the two calls.
    ComponentIndex::Get().Unlist(moved);
    object->ownerScene = this;
    object->sceneOrder = ComponentIndex::NextObjectOrder();
    objects.push_back(std::move(object));
    ComponentIndex::Get().Relist(moved);
}

// Hands over ownership without marking anything dead, or returns nullptr if the object is not in
// this scene. Dropping the result frees the object.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](auto& o) { return o.get() == object; });
    if (it == objects.end()) return nullptr;
    auto owned = std::move(*it);
    objects.erase(it);
    return owned;
}

void Scene::MoveHierarchy(GameObject& root, Scene& target) {
    std::vector<GameObject*> hierarchy;
    root.CollectHierarchy(hierarchy, true);
    for (GameObject* go : hierarchy) {
        if (go->ownerScene == &target) continue;
        auto owned = go->ownerScene->Release(go);
        if (owned) target.Adopt(std::move(owned));
    }
}

void Scene::DestroyAll() {
    // Callbacks first, on a snapshot: OnDestroy may destroy or create other objects.
    std::vector<Ref<Component>> comps;
    for (auto& o : objects) {
        o->destroying = true;
        for (auto& c : o->components) comps.emplace_back(c.get());
    }
    // OnDisable runs for the whole scene before the first OnDestroy. The flag is cleared before
    // the callback so that nested code cannot trigger it a second time.
    for (auto& c : comps)
        if (c && c->onEnableDone) {
            c->onEnableDone = false;
            c->OnDisable();
        }
    for (auto& c : comps)
        if (c && c->awoken) {
            RoutineScheduler::Get().StopAllOf(c.Get());
            c->destroying = true;
            c->OnDestroy();
        }
    // Detach from parents in other scenes (cannot happen by construction, but be safe).
    for (auto& o : objects) {
        Transform& t = o->transform();
        if (t.parentTransform && t.parentTransform->gameObject().ownerScene != this) std::erase(t.parentTransform->children, &t);
        // Everything is marked dead before clear() frees the first object, so a handle tested
        // during the freeing already reads as null.
        o->MarkDead();
        for (auto& c : o->components) c->MarkDead();
    }
    objects.clear();
    loaded = false;
}

void Scene::RemoveDead() {
    std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
}

void ForEachObject(const std::function<void(GameObject&)>& visit) {
    SceneManager& sm = SceneManager::Get();
    std::vector<Scene*> scenes;
    for (int i = 0; i < sm.sceneCount(); ++i) scenes.push_back(sm.GetSceneAt(i));
    scenes.push_back(&sm.KeepAliveScene());
    for (Scene* s : scenes) {
        // Index loop: visiting may create objects.
        auto& objects = s->Objects();
        // The size is read again on each step, so objects that a visit appends to this scene are
        // visited too.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->IsAlive()) visit(*objects[i]);
    }
}

}  // namespace engine

namespace engine {

// Runs no callbacks. The flags are set first because the local owner frees the object when this
// returns.
void Scene::DiscardObject(GameObject* object) {
    for (auto& c : object->components) c->MarkDead();
    object->MarkDead();
    auto owned = Release(object);
}

}  // namespace engine
