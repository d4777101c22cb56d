#pragma once
#include <optional>
#include <string>

namespace engine {

// Where the game's data files live (assets/ of the source tree unless HAUL_ASSETS says otherwise).
class Assets {
public:
    static const std::string& Root();
    static void SetRoot(std::string root);
    static std::string Path(const std::string& relative);
    // Whole file as text; nullopt (and a logged error) if it cannot be read.
    static std::optional<std::string> ReadText(const std::string& relative);
};

}  // namespace engine
