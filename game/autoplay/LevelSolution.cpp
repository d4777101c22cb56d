/*
 * Reads the clip and buckle pairs from a scene's JSON text, keeping their order in the file.
 * ForScene fetches the text by scene number and passes it to FromText, which checks and converts
 * it.
 */
#include "game/autoplay/LevelSolution.h"

#include <nlohmann/json.hpp>

#include "engine/data/SceneLoader.h"

std::optional<LevelSolution> LevelSolution::FromText(const std::string& text, const std::string& fileName, std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = fileName + ": not a scene file";
        return std::nullopt;
    }
    if (!j.contains("solution") || !j["solution"].is_array()) {
        error = fileName + ": no \"solution\" array";
        return std::nullopt;
    }
    LevelSolution solution;
    // One malformed step rejects the whole solution, so a caller never gets part of one. An empty
    // array passes and gives a solution without steps.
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
    std::string file;
    auto text = engine::SceneLoader::ReadSceneText(sceneNumber, file, error);
    if (!text) return std::nullopt;
    return FromText(*text, file, error);
}
