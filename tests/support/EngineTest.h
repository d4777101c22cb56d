#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/loop/EngineContext.h"

// The whole content of a file, bytes as they are ("" when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);
// Whether anything (a file, a folder, a dangling link) stands at `path`.
bool PathPresent(const std::filesystem::path& path);

// Base fixture for tests on the headless engine: a clean engine before and after each test (one
// EngineContext per test), a private temporary folder, and helpers to run frames and to lay out a
// small asset tree.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds.
    void Frames(int n, float dt = 1.0f / 60.0f);
    // Runs frames of dt until `seconds` of game time have passed.
    void RunSeconds(double seconds, float dt = 1.0f / 60.0f);

    // Writes a file below the temporary folder and returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& text);
    // Makes the temporary folder's assets/ the asset root, writes `files` into it (relative path ->
    // text) and installs the scene loader from assets/scenes/build.json when present.
    void UseAssets(const std::map<std::string, std::string>& files);
    // Uses the game's real assets folder.
    void UseRealAssets();

    std::filesystem::path tempDir;

private:
    std::optional<engine::EngineContext> context;
    std::string defaultAssetRoot;
};
