#include "engine/data/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/app/Log.h"

namespace engine {

namespace {
std::string& RootRef() {
    static std::string root = [] {
        if (const char* env = std::getenv("HAUL_ASSETS"); env && *env) return std::string(env);
        return std::string(HAUL_SOURCE_DIR) + "/assets";
    }();
    return root;
}
}  // namespace

const std::string& Assets::Root() { return RootRef(); }
void Assets::SetRoot(std::string root) { RootRef() = std::move(root); }
std::string Assets::Path(const std::string& relative) { return Root() + "/" + relative; }

std::optional<std::string> Assets::ReadText(const std::string& relative) {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) {
        Log::Error("Asset '" + relative + "' cannot be read (looked in " + Root() + ")");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace engine
