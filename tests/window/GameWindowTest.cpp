/*
 * Runs the game inside the test process with a real window added to the engine as a system, so
 * each frame that the helpers run also reaches the window. Tests advance frames with RunUntil,
 * save and reload the picture with Shot, and measure colours in a rectangle with Share. The seed
 * and the data folder are set before the window opens.
 */
#include "GameWindowTest.h"

#include <cstdlib>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/app/Random.h"
#include "engine/app/Time.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneQueries.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameOptions.h"

void GameWindowTest::SetUp() {
    WindowTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    engine::Application::isHeadless = false;
    UseRealAssets();
    engine::PreferenceStore::Get().Open((tempDir / "data").string());
    engine::Random::Seed(7);
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    engine::Engine::Get().AddSystem(&window);
}

void GameWindowTest::TearDown() {
    if (!HasDisplay()) return;
    GameOptions::levelOverride.reset();
    engine::Engine::Get().RemoveSystem(&window);
    WindowTest::TearDown();
    // Closed last, so the window is still open while the base class tears down.
    window.Close();
}

bool GameWindowTest::RunUntil(const std::function<bool()>& done, double limit) {
    // The limit counts game time, not real time. `done` is asked before the first frame, so a
    // condition that already holds runs none.
    double end = engine::Time::timeAsDouble + limit;
    while (!done()) {
        if (engine::Time::timeAsDouble > end) return false;
        Frames(1);
    }
    return true;
}

std::shared_ptr<engine::Texture> GameWindowTest::Shot(const std::string& name) {
    std::string path = (tempDir / (name + ".png")).string();
    EXPECT_TRUE(window.SaveScreenshot(path));
    if (const char* dir = std::getenv("HAULSTRAP_SCREENSHOTS")) {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string error;
    auto image = engine::Texture::LoadFile(path, &error);
    EXPECT_TRUE(image) << error;
    return image;
}

engine::GameObject* GameWindowTest::Named(const std::string& name) {
    engine::GameObject* found = nullptr;
    engine::ForEachObject([&](engine::GameObject& go) {
        // The walk goes on after a match; `!found` keeps the first when several active objects
        // share the name.
        if (!found && go.name == name && go.activeInHierarchy()) found = &go;
    });
    return found;
}

float GameWindowTest::Share(const engine::Texture& shot, const engine::UIRect& r, const std::function<bool(glm::vec4)>& test) {
    int hit = 0, all = 0;
    // A step of two each way samples a quarter of the area: 100 by 50 pixels give 50 * 25 = 1250
    // samples. An empty rectangle gives none, and the share is then 0.
    for (int y = int(r.min.y); y < int(r.max.y); y += 2)
        for (int x = int(r.min.x); x < int(r.max.x); x += 2) {
            ++all;
            if (test(shot.GetPixel(x, y))) ++hit;
        }
    return all ? float(hit) / float(all) : 0;
}
