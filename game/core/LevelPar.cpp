/*
 * Finds a level's par in its scene file and turns a strap count into stars. ForScene reads the
 * text and passes it to FromText; a failure in either gives nullopt, with the reason in `error`.
 */
#include "game/core/LevelPar.h"

#include <nlohmann/json.hpp>

#include "engine/data/SceneLoader.h"

std::optional<int> LevelPar::FromText(const std::string& text, const std::string& fileName, std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = fileName + ": not a scene file";
        return std::nullopt;
    }
    // A malformed par is an error even when a solution is present: the solution counts only when
    // the key is absent.
    if (j.contains("par")) {
        const auto& par = j["par"];
        if (!par.is_number_integer() || par.get<long long>() < 1 || par.get<long long>() > 1000) {
            error = fileName + ": \"par\" is not a whole number of straps (1 or more)";
            return std::nullopt;
        }
        return static_cast<int>(par.get<long long>());
    }
    if (!j.contains("solution") || !j["solution"].is_array() || j["solution"].empty()) {
        error = fileName + ": no \"par\" and no \"solution\" to count it from";
        return std::nullopt;
    }
    return static_cast<int>(j["solution"].size());
}

std::optional<int> LevelPar::ForScene(int sceneNumber, std::string& error) {
    std::string file;
    auto text = engine::SceneLoader::ReadSceneText(sceneNumber, file, error);
    if (!text) return std::nullopt;
    return FromText(*text, file, error);
}

int LevelPar::Stars(int straps, int par) {
    // With par 3, up to 3 straps give 3 stars, 4 give 2, and 5 or more give 1.
    if (straps <= par) return MAX_STARS;
    if (straps == par + 1) return MAX_STARS - 1;
    return 1;
}
