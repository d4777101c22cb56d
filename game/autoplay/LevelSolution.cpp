/*
 * Gets the list of clip and buckle pairs stored in a level's scene file. A scene number is turned
 * into a file name, the file into text and the text into steps; whichever stage fails fills in the
 * error and ends the search without a result.
 */
#include "game/autoplay/LevelSolution.h"

#include <nlohmann/json.hpp>

#include "engine/data/Assets.h"
#include "engine/data/SceneLoader.h"

std::optional<LevelSolution> LevelSolution::FromText(const std::string& text, const std::string& fileName, std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = fileName + ": not a scene file";
        return std::nullopt;
    }
    // An empty array passes and gives a solution with no steps, which is different from having no
    // solution.
    if (!j.contains("solution") || !j["solution"].is_array()) {
        error = fileName + ": no \"solution\" array";
        return std::nullopt;
    }
    LevelSolution solution;
    // One malformed step rejects the whole solution, so a caller never follows half of it.
    for (auto& step : j["solution"]) {
        if (!step.is_object() || !step.contains("clip") || !step["clip"].is_string() || !step.contains("buckle") ||
            !step["buckle"].is_string()) {
            error = fileName + ": every solution step is {\"clip\": path, \"buckle\": path}";
            return std::nullopt;
        }
        solution.steps.push_back({step["clip"].get<std::string>(), step["buckle"].get<std::string>()});
    }
    return solution;
}

std::optional<LevelSolution> LevelSolution::ForScene(int sceneNumber, std::string& error) {
    std::string file = engine::SceneLoader::SceneFile(sceneNumber);
    if (file.empty()) {
        error = "scene " + std::to_string(sceneNumber) + " is not in the build list";
        return std::nullopt;
    }
    auto text = engine::Assets::ReadText("scenes/" + file);
    if (!text) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    return FromText(*text, file, error);
}
