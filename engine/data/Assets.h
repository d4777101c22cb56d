#pragma once
#include <optional>
#include <string>

namespace engine {

// Where the game's data files live: HAUL_ASSETS when set, else assets/ beside the program, else the
// installed <prefix>/share/<folderName>/assets (see Application::SetIdentity).
class Assets {
public:
    static const std::string& Root();
    static void SetRoot(std::string root);
    static std::string Path(const std::string& relative);
    // Whole file as text; nullopt (and a logged error) if it cannot be read.
    static std::optional<std::string> ReadText(const std::string& relative);
};

}  // namespace engine
