/*
 * Builds the world the gameplay tests run in and gives them short ways to act on it. SetUp()
 * assembles a small asset set and registers a headless system; a test then loads the level alone,
 * a scene from text, or the main scene with its level flow. Pointer helpers turn world positions
 * into screen points, inject one action and run one step, and Find() resolves object paths. Trace
 * lines collected from SetUp() on are what SoundCount() searches.
 */
#include "GameplayFixture.h"

#include <fstream>
#include <sstream>

#include "engine/app/Trace.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"

namespace {

// Reads the whole file in binary mode, so its bytes arrive unchanged. An unreadable file fails the
// test but still returns, with an empty string: EXPECT is used because ASSERT works only in
// functions returning void.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void GameplayTest::SetUp() {
    EngineTest::SetUp();
    const std::string realAssets = engine::Assets::Root();
    // The list has 43 entries: the main scene at 0 and 42 and the test level at 1 to 41, so each
    // level number leads to the same scene.
    std::string build = "{\"scenes\": [\"test_main.json\"";
    for (int i = 1; i <= 41; ++i) build += ", \"test_level.json\"";
    build += ", \"test_main.json\"]}";
    UseAssets({{"project.json", ReadFile(realAssets + "/project.json")},
               {"templates/connector.json", ReadFile(realAssets + "/templates/connector.json")},
               {"scenes/build.json", build},
               {"scenes/test_level.json", ReadFile(std::string(HAUL_TEST_DATA) + "/gameplay/test_level.json")},
               {"scenes/test_main.json", ReadFile(std::string(HAUL_TEST_DATA) + "/gameplay/test_main.json")}});
    engine::Trace::SetListener([this](const std::string& line) { traceLines.push_back(line); });
    headless = std::make_unique<engine::HeadlessSystem>();
    engine::Engine::Get().AddSystem(headless.get());
}

void GameplayTest::TearDown() {
    EngineTest::TearDown();
    // The engine was given a bare pointer while the fixture owns the system, so it is removed
    // before reset() frees it. The base class tears down first, with the system still registered.
    engine::Engine::Get().RemoveSystem(headless.get());
    headless.reset();
}

void GameplayTest::LoadLevelOnly() {
    // Build index 1 is the first level entry. A failing ASSERT leaves only this helper, and the
    // test body carries on.
    ASSERT_NE(engine::SceneManager::Get().LoadNow(1, engine::LoadSceneMode::Single), nullptr);
}

void GameplayTest::LoadSceneText(const std::string& text) {
    // An empty scene outside the build list, then the text built into it.
    auto& scenes = engine::SceneManager::Get();
    // With builder and preparer cleared, index -2 gives a bare scene. Install() comes after the
    // load and before the text is built.
    scenes.SetBuilder(nullptr);
    scenes.SetPreparer(nullptr);
    engine::Scene* scene = scenes.LoadNow(-2, engine::LoadSceneMode::Single);
    engine::SceneLoader::Install();
    ASSERT_NE(scene, nullptr);
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::BuildFromText(text, *scene, "fixture.json", error)) << error;
}

GameController& GameplayTest::StartGameFlow() {
    engine::SceneManager::Get().LoadNow(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single);
    auto* gc = engine::FindObjectOfType<GameController>();
    EXPECT_NE(gc, nullptr);
    // Stops at the first step that reaches Ready and gives up after 100 steps (2 s); the check
    // below then reports the state it got stuck in.
    for (int i = 0; i < 100 && gc->State() != LevelState::Ready; ++i) Steps(1);
    EXPECT_EQ(gc->State(), LevelState::Ready);
    return *gc;
}

void GameplayTest::LoadOverlay() {
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::BuildFromText(R"({"objects": [
        {"name": "Overlay", "layer": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [{"name": "Panel", "layer": "UI",
                       "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                      {"type": "Image", "raycastTarget": true}]}]}]})",
                                                   *engine::SceneManager::Get().GetSceneAt(0), "overlay.json", error))
        << error;
}

// Finds the first path part by name, then walks down through direct children, active or not. For
// "Car/Straps/Strap1/Clip" the first slash is at 3 and the next at 10, so the second part is the 6
// characters from 4, "Straps". If children share a name, the last one wins.
engine::GameObject& GameplayTest::Find(const std::string& path) {
    std::string first = path.substr(0, path.find('/'));
    engine::GameObject* go = engine::GameObject::Find(first);
    auto& scenes = engine::SceneManager::Get();
    for (int i = 0; !go && i < scenes.sceneCount(); ++i)  // inactive objects too
        for (auto& o : scenes.GetSceneAt(i)->Objects())
            if (!go && o->name == first && o->IsAlive() && !o->IsDestroying()) go = o.get();
    EXPECT_NE(go, nullptr) << first;
    size_t at = path.find('/');
    while (go && at != std::string::npos) {
        size_t next = path.find('/', at + 1);
        std::string name = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        engine::GameObject* child = nullptr;
        for (int i = 0; i < go->transform().childCount(); ++i)
            if (go->transform().GetChild(i)->gameObject().name == name) child = &go->transform().GetChild(i)->gameObject();
        EXPECT_NE(child, nullptr) << path;
        go = child;
        at = next;
    }
    // The function returns a reference and so has no way to hand back null; throwing ends the test
    // at the bad path.
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
}

// Depth is dropped, so a pointer action goes to the screen point the world position projects to,
// whatever lies in front of or behind it.
glm::vec2 GameplayTest::ScreenOf(const glm::vec3& world) const {
    engine::Camera* camera = engine::Camera::main();
    EXPECT_NE(camera, nullptr);
    glm::vec3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
}

void GameplayTest::PointerDown(const glm::vec3& world) {
    glm::vec2 s = ScreenOf(world);
    engine::Input::InjectPointer(engine::PointerAction::DOWN, s.x, s.y);
    Steps(1);
}
void GameplayTest::PointerMove(const glm::vec3& world) {
    glm::vec2 s = ScreenOf(world);
    engine::Input::InjectPointer(engine::PointerAction::MOVE, s.x, s.y);
    Steps(1);
}
void GameplayTest::PointerUp(const glm::vec3& world) {
    glm::vec2 s = ScreenOf(world);
    engine::Input::InjectPointer(engine::PointerAction::UP, s.x, s.y);
    Steps(1);
}

// The clip's position is read at the press, so it may be dragged from wherever it is. The move
// onto the target gets its own frame before the release, even when `via` is empty.
void GameplayTest::Drag(const std::string& clipPath, const glm::vec3& to, const std::vector<glm::vec3>& via) {
    PointerDown(Find(clipPath).transform().position());
    for (auto& p : via) PointerMove(p);
    PointerMove(to);
    PointerUp(to);
}

// Counts over the whole test so far. The action fragment has no closing quote, so it matches
// "play" and "play_delayed", while the name is quoted on both sides and must match in full.
int GameplayTest::SoundCount(const std::string& name) const {
    int n = 0;
    for (auto& line : traceLines)
        if (line.find("\"event\":\"sound\"") != std::string::npos &&
            line.find("\"name\":\"" + name + "\"") != std::string::npos &&
            line.find("\"action\":\"play") != std::string::npos)
            ++n;
    return n;
}
