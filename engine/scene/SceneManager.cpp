/*
 * Keeps the loaded scenes and the keep-alive scene, and carries out requests to load and unload.
 * The public request methods only queue work; ProcessPending handles unloads first, then loads,
 * each through LoadNow. LoadNow gets the data from the prepare callback, lets the build callback
 * fill the scene, makes it active where needed and then wakes its components. Background threads
 * only run the preparer and report progress, while scenes are changed by the thread that calls
 * ProcessPending.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/app/Application.h"
#include "engine/app/BackgroundWork.h"
#include "engine/app/EngineState.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/Transform.h"

namespace engine {

// A plain LoadScene leaves future invalid, so it never waits for data. For background loads,
// prepared and ready keep the result across frames, because a future's get() works only once.
struct SceneManager::PendingLoad {
    int buildIndex;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    std::future<std::shared_ptr<PreparedScene>> future;
    std::shared_ptr<PreparedScene> prepared;
    bool ready = false;
};

SceneManager& SceneManager::Get() {
    static SceneManager instance;
    return instance;
}

namespace {
// A clean slate has no build list and no data layer installed (scenes are dropped by Reset).
const int _reset = EngineState::AddReset([] {
    SceneManager& manager = SceneManager::Get();
    manager.SetBuildList({});
    manager.SetPreparer({});
    manager.SetBuilder({});
});
}  // namespace

void SceneManager::SetBuildList(std::vector<std::string> names) { buildNames = std::move(names); }

int SceneManager::sceneCount() const { return static_cast<int>(scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= sceneCount()) return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    // The first match wins: if the same number was loaded twice, the scene loaded earlier is
    // returned.
    for (auto& s : scenes)
        if (s->buildIndex() == buildIndex) return s.get();
    return nullptr;
}

bool SceneManager::IsSceneLoaded(int buildIndex) const {
    Scene* s = GetSceneByBuildIndex(buildIndex);
    return s && s->isLoaded();
}

Scene* SceneManager::GetActiveScene() const { return activeScene; }

Scene& SceneManager::KeepAliveScene() {
    // Created on first use. It never passes through LoadNow, so it is marked loaded here, and its
    // fixed order replaces the number drawn by the constructor.
    if (!keepAlive) {
        keepAlive = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
        keepAlive->loaded = true;
        keepAlive->sceneOrder = ComponentIndex::KEEP_ALIVE_SCENE;
    }
    return *keepAlive;
}

// Never returns null, since the keep-alive scene is created if there is nothing else.
Scene* SceneManager::SceneForNewObjects() {
    if (buildingScene) return buildingScene;
    if (activeScene) return activeScene;
    return &KeepAliveScene();
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto pending = std::make_shared<PendingLoad>();
    pending->buildIndex = buildIndex;
    pending->mode = mode;
    pending->op = std::make_shared<AsyncOperation>();
    pendingLoads.push_back(pending);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto pending = std::make_shared<PendingLoad>();
    pending->buildIndex = buildIndex;
    pending->mode = mode;
    pending->op = std::make_shared<AsyncOperation>();
    // The task gets its own copy because ProcessPending temporarily replaces the member while a
    // read may still be running.
    ScenePreparer prep = prepare;
    auto op = pending->op;
    pending->future = std::async(BACKGROUND_LAUNCH, [prep, buildIndex, op]() -> std::shared_ptr<PreparedScene> {
        std::shared_ptr<PreparedScene> result = prep ? prep(buildIndex) : nullptr;
        // Written by the background task while others poll it, which is why the progress value is
        // atomic. The step to 1 is left to ProcessPending.
        op->progressValue = 0.9f;
        return result;
    });
    pendingLoads.push_back(pending);
    return pending->op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    // The operation is returned already done, so a routine waiting on it does not hang. The
    // overload taking a build number ends up here when that scene is not loaded.
    if (!scene) {
        Log::Warning("UnloadSceneAsync: no scene given");
        op->done = true;
        return op;
    }
    pendingUnloads.push_back({scene, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    return UnloadSceneAsync(GetSceneByBuildIndex(buildIndex));
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Moves from the root even if a child was passed in; otherwise the child would survive while
    // its parent went with the old scene.
    GameObject& root = object->transform().root()->gameObject();
    Scene::MoveHierarchy(root, KeepAliveScene());
}

bool SceneManager::HasPending() const { return !pendingLoads.empty() || !pendingUnloads.empty(); }

void SceneManager::Unload(Scene* scene) {
    // The pointer is only compared, not followed, until it is found in the list. A second queued
    // unload of the same scene therefore does nothing.
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it == scenes.end()) return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes.erase(it);
    if (activeScene == scene) activeScene = scenes.empty() ? nullptr : scenes.front().get();
    // The scene has already left the list, but its objects are still alive, so the callback can
    // inspect them. Their OnDisable and OnDestroy follow in DestroyAll.
    if (onSceneUnloaded) onSceneUnloaded(*owned);
    int index = owned->buildIndex();
    owned->DestroyAll();
    owned.reset();
    Trace::Emit("scene_unloaded", {{"scene", index}});
}

Scene* SceneManager::LoadNow(int buildIndex, LoadSceneMode mode) {
    // The data is read before any old scene is dropped.
    std::shared_ptr<PreparedScene> prepared = prepare ? prepare(buildIndex) : nullptr;
    if (mode == LoadSceneMode::Single) {
        while (!scenes.empty()) Unload(scenes.back().get());
    }
    // A number outside the build list gets a made-up name: with three names listed, number 5
    // becomes "scene5".
    auto scene = std::make_unique<Scene>(buildIndex, buildIndex >= 0 && buildIndex < sceneCountInBuildSettings()
                                                         ? buildNames[static_cast<size_t>(buildIndex)]
                                                         : "scene" + std::to_string(buildIndex));
    Scene* raw = scene.get();
    scenes.push_back(std::move(scene));
    // Holds back Awake until EndBuild, so components wake only once the whole scene has been
    // built.
    raw->BeginBuild();
    // Without a builder the load succeeds with an empty scene.
    bool ok = build ? build(buildIndex, prepared.get(), *raw) : true;
    if (!ok) {
        // Refused: leave nothing of it behind.
        raw->buildDepth = 0;
        // DestroyAll frees the components this list points to, so the list is emptied first.
        raw->pendingAwake.clear();
        raw->DestroyAll();
        std::erase_if(scenes, [&](auto& s) { return s.get() == raw; });
        Log::Error("Scene " + std::to_string(buildIndex) + " could not be loaded");
        return nullptr;
    }
    // Loaded and active are set before EndBuild so that Awake already sees the new scene in that
    // state. An additive load becomes active only if no scene was.
    raw->loaded = true;
    if (mode == LoadSceneMode::Single || !activeScene) activeScene = raw;
    raw->EndBuild();
    Trace::Emit("scene_loaded", {{"scene", buildIndex}});
    if (onSceneLoaded) onSceneLoaded(*raw);
    return raw;
}

void SceneManager::ProcessPending() {
    // Working on a local list leaves the member free for unloads requested by callbacks, which
    // wait for the next call. Loads requested during the unloads still run in this call, as that
    // list is taken only afterwards.
    auto unloads = std::move(pendingUnloads);
    pendingUnloads.clear();
    for (auto& u : unloads) {
        Unload(u.scene);
        u.op->progressValue = 1;
        u.op->done = true;
    }
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    std::vector<std::shared_ptr<PendingLoad>> keep;
    for (auto& p : loads) {
        if (p->future.valid() && !p->ready) {
            // Headless runs use a fixed frame time and go as fast as the CPU allows: let the data read
            // finish before the next frame so a run is repeatable and not measured in wall-clock time.
            if (Application::isHeadless) p->future.wait();
            // A wait of zero seconds only polls. Unfinished reads are kept for a later frame
            // instead of blocking this one.
            if (p->future.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
                keep.push_back(p);
                continue;
            }
            p->prepared = p->future.get();
            p->ready = true;
        }
        // Applies to both load modes. A held load does not block those behind it: with two queued
        // and the first held, the second still completes now.
        if (!p->op->allowSceneActivation) {
            keep.push_back(p);
            continue;
        }
        // LoadNow always asks prepare for its data, so for this one call prepare is replaced by a
        // function returning the result already read. If that result is null, the real preparer
        // runs again inside LoadNow.
        auto savedPrepare = prepare;
        auto prepared = p->prepared;
        if (prepared) prepare = [prepared](int) { return prepared; };
        LoadNow(p->buildIndex, p->mode);
        prepare = savedPrepare;
        p->op->progressValue = 1;
        p->op->done = true;
    }
    // Kept loads go behind any load that callbacks requested during this call.
    for (auto& k : keep) pendingLoads.push_back(k);
}

void SceneManager::Reset() {
    // Lets running background reads finish before their requests are dropped.
    for (auto& p : pendingLoads)
        if (p->future.valid()) p->future.wait();
    pendingLoads.clear();
    pendingUnloads.clear();
    // Unlike Unload, this calls no onSceneUnloaded and emits no trace event. Each scene leaves the
    // list before its callbacks run.
    while (!scenes.empty()) {
        std::unique_ptr<Scene> s = std::move(scenes.back());
        scenes.pop_back();
        s->DestroyAll();
    }
    activeScene = nullptr;
    buildingScene = nullptr;
    if (keepAlive) keepAlive->DestroyAll();
    keepAlive.reset();
}

}  // namespace engine
