#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };
enum class ThreadPriority { Low, BelowNormal, Normal, High };

// Progress of a background scene load or unload, polled by routines.
class AsyncOperation {
public:
    float progress() const { return progressValue.load(); }
    bool isDone() const { return done; }
    // A single-mode load holds at progress 0.9 until this is true, then activates.
    bool allowSceneActivation = true;
    ThreadPriority priority = ThreadPriority::Normal;

private:
    friend class SceneManager;
    std::atomic<float> progressValue{0};
    bool done = false;
};

// Builds the objects of a scene from its build number; installed by the data layer.
// Returns false (having logged why) when the scene cannot be built.
using SceneBuilder = std::function<bool(int buildIndex, Scene& scene)>;
// Reads the scene's data ahead of time; may run on a background thread. Returns an opaque prepared
// form that the builder's Prepared variant turns into objects on the main thread.
struct PreparedScene {
    virtual ~PreparedScene() = default;
};
using ScenePreparer = std::function<std::shared_ptr<PreparedScene>(int buildIndex)>;
using PreparedSceneBuilder = std::function<bool(int buildIndex, const PreparedScene* prepared, Scene& scene)>;

// The numbered build list and the loaded scenes, in load order. Loads and unloads complete between
// frames (see Engine), never in the middle of a component callback.
class SceneManager {
public:
    static SceneManager& Get();

    // Build list: scene number -> scene name (the data layer also knows each scene's file).
    void SetBuildList(std::vector<std::string> names);
    int sceneCountInBuildSettings() const { return static_cast<int>(buildNames.size()); }
    void SetPreparer(ScenePreparer preparer) { prepare = std::move(preparer); }
    void SetBuilder(PreparedSceneBuilder builder) { build = std::move(builder); }

    // Loaded scenes, in load order; the keep-alive scene is not counted.
    int sceneCount() const;
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    bool IsSceneLoaded(int buildIndex) const;
    Scene* GetActiveScene() const;
    Scene& KeepAliveScene();
    // Where objects created without a scene go: the scene being built, else the active scene,
    // else the keep-alive scene.
    Scene* SceneForNewObjects();
    void SetBuildingScene(Scene* scene) { buildingScene = scene; }

    // Additive loads complete at the start of the next frame. A Single load replaces every loaded
    // scene (the keep-alive scene stays).
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Reads the scene in the background; progress climbs to 0.9 when the data is ready and the load
    // completes at the start of the first frame after allowSceneActivation became true.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects at the start of the next frame.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

    // Moves a root object (with its children) into the keep-alive scene.
    void DontDestroyOnLoad(GameObject* object);
    // Called for each scene after it has been loaded / before it is unloaded.
    std::function<void(Scene&)> onSceneLoaded;
    std::function<void(Scene&)> onSceneUnloaded;

    // Completes pending loads and unloads; the engine calls this at the start of each frame.
    void ProcessPending();
    bool HasPending() const;
    // Builds a scene at once (used at start-up for scene 0 and by tests).
    Scene* LoadNow(int buildIndex, LoadSceneMode mode);
    // Destroys every scene, the keep-alive one included (shutdown and tests).
    void Reset();

private:
    struct PendingLoad;
    struct PendingUnload {
        Scene* scene;
        std::shared_ptr<AsyncOperation> op;
    };
    void Unload(Scene* scene);
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> keepAlive;
    std::vector<std::string> buildNames;
    ScenePreparer prepare;
    PreparedSceneBuilder build;
    std::vector<std::shared_ptr<PendingLoad>> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;
    Scene* activeScene = nullptr;
    Scene* buildingScene = nullptr;
};

}  // namespace engine
