#pragma once
#include <optional>
#include <string>
#include <vector>

// The intended solution a level file carries next to its objects:
//   "solution": [{"clip": "Strap1/Clip", "buckle": "Buckle2"}, ...]
// (object paths as ScreenLocator reads them), in the order the straps should be fastened.
struct LevelSolution {
    struct Step {
        std::string clip;
        std::string buckle;
    };
    std::vector<Step> steps;

    // Reads the solution of a scene by its number; nothing (and `error` set) when the file has
    // none or it is malformed.
    static std::optional<LevelSolution> ForScene(int sceneNumber, std::string& error);
    static std::optional<LevelSolution> FromText(const std::string& text, const std::string& fileName, std::string& error);
};
