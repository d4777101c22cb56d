/*
 * Turns asset names into paths under one root folder and reads them as text. The root is searched
 * for on first use and then kept until SetRoot or an engine reset replaces it; a path handed out
 * earlier does not follow such a change.
 */
#include "engine/data/Assets.h"

#include <cstdlib>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/app/EngineState.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"

namespace engine {

namespace {
// HAUL_ASSETS when set; else assets/ beside the program (the build tree links one there), else the
// installed <prefix>/share/<folderName>/assets for a program in <prefix>/bin.
std::string DefaultRoot() {
    // A variable that is set but empty counts as unset; a set one is taken as it is, without
    // looking for project.json in it.
    if (const char* env = std::getenv("HAUL_ASSETS"); env && *env) return env;
    namespace fs = std::filesystem;
    fs::path dir = Application::executableDir();
    fs::path candidates[] = {dir / "assets", dir.parent_path() / "share" / Application::folderName() / "assets"};
    std::error_code ec;
    // The error_code overload of exists keeps an unreadable folder from throwing: it just counts
    // as no match.
    for (const fs::path& candidate : candidates)
        if (fs::exists(candidate / "project.json", ec)) return candidate.string();
    Log::Error("No assets found beside the program (" + candidates[0].string() + ") nor installed (" +
               candidates[1].string() + "); set HAUL_ASSETS to the assets folder");
    // Even without a match a folder is returned, so later read errors can name a place.
    return candidates[0].string();
}

std::string& RootRef() {
    static std::string root = DefaultRoot();
    return root;
}
const int _reset = EngineState::AddReset([] { RootRef() = DefaultRoot(); });
}  // namespace

const std::string& Assets::Root() { return RootRef(); }
void Assets::SetRoot(std::string root) { RootRef() = std::move(root); }
std::string Assets::Path(const std::string& relative) { return Root() + "/" + relative; }

std::optional<std::string> Assets::ReadText(const std::string& relative) {
    std::string text, error;
    bool missing = false;
    if (!SafeFile::Read(Path(relative), SafeFile::ASSET_CAP, text, error, SafeFile::Links::FOLLOW, &missing)) {
        Log::Error(missing ? "Asset '" + relative + "' cannot be read (looked in " + Root() + ")"
                           : "Asset '" + relative + "' cannot be read: " + error);
        return std::nullopt;
    }
    return text;
}

}  // namespace engine
