#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

// A loaded scene: a set of root objects (and their children). Scene numbers come from the build
// list; the keep-alive scene (objects that survive scene loads) has build index -1.
class Scene {
public:
    Scene(int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return index; }
    const std::string& name() const { return sceneName; }
    bool isLoaded() const { return loaded; }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Every object of the scene, roots and children, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

    // Creates an object owned by this scene. While the scene is being built (BeginBuild ..
    // EndBuild) components added to it wait for EndBuild to run Awake/OnEnable.
    GameObject* CreateObject(const std::string& name);
    void BeginBuild() { ++buildDepth; }
    // Runs Awake on every component created since BeginBuild, then OnEnable on the active ones.
    void EndBuild();
    bool IsBuilding() const { return buildDepth > 0; }
    // Data layer: drop an object that never woke (a refused build), and the not-yet-awoken list.
    void DiscardObject(GameObject* object);
    std::vector<Component*>& PendingAwakeList() { return pendingAwake; }
    // Moves an object and its children into another scene (re-parenting across scenes).
    static void MoveHierarchy(GameObject& root, Scene& target);

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class SceneLifecycle;
    friend class ComponentIndex;
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    void DestroyAll();  // OnDisable/OnDestroy for everything, then frees
    void RemoveDead();
    int index;
    std::string sceneName;
    bool loaded = false;
    int buildDepth = 0;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> pendingAwake;
    uint64_t sceneOrder;  // load order (ComponentIndex)
};

}  // namespace engine
