/*
 * Gives each test an engine context and a temporary folder, and drives the engine frame by frame.
 * SetUp notes the asset root in force, so that UseRealAssets can return to it after UseAssets has
 * pointed the engine at the test's own files. Both switch the root first, since the project
 * settings are then found through it.
 */
#include "EngineTest.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Template.h"

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathPresent(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself; following it would report a dangling link as
    // absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void EngineTest::SetUp() {
    context.emplace();
    engine::Application::isHeadless = true;
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    defaultAssetRoot = engine::Assets::Root();
    auto base = std::filesystem::temp_directory_path() / "haulstrap-tests";
    std::filesystem::create_directories(base);
    // mkdtemp overwrites the six X's in place, so it needs this writable string.
    std::string pattern = (base / "XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    tempDir = made ? std::filesystem::path(made) : base;
    engine::Application::SetPersistentDataPath((tempDir / "data").string());
}

void EngineTest::TearDown() {
    context.reset();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

void EngineTest::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(dt);
}

void EngineTest::RunSeconds(double seconds, float dt) {
    // The 1e-9 below absorbs rounding: ten steps of 0.1 from 0 add up to 0.9999999999999999, which
    // would otherwise cost an eleventh frame.
    double end = engine::Time::timeAsDouble + seconds;
    while (engine::Time::timeAsDouble < end - 1e-9) engine::Engine::Get().Frame(dt);
}

std::string EngineTest::WriteFile(const std::string& relative, const std::string& text) {
    auto path = tempDir / relative;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

void EngineTest::UseAssets(const std::map<std::string, std::string>& files) {
    for (auto& [rel, text] : files) WriteFile("assets/" + rel, text);
    engine::Assets::SetRoot((tempDir / "assets").string());
    engine::Template::PurgeCache();
    if (files.count("project.json")) engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json"));
    if (files.count("scenes/build.json")) engine::SceneLoader::Install();
}

void EngineTest::UseRealAssets() {
    engine::Assets::SetRoot(defaultAssetRoot);
    engine::Template::PurgeCache();
    engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json"));
    engine::SceneLoader::Install();
}
