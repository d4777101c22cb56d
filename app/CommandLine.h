#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The executable's switches. Parse errors carry a message for stderr (exit code 2).
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;
    std::optional<int> level;
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    std::optional<int> levelsPlayed;
    std::string scriptFile;
    std::string plansFile;  // --plans FILE: many plans of one level in one headless run (PlanRunner)
    bool wholeDrives = false;  // --whole-drives: with --plans, lost plans play on until the level ends
    std::string bot;  // "", "strap", "naive" or "idle"
    std::string traceFile;
    std::string screenshotFile;
    std::optional<double> screenshotAt;
    std::optional<uint64_t> seed;
    std::optional<bool> online;
    std::optional<float> adsFill;
    std::optional<int> fps;  // frames a second: the window's cap, or the fixed frame time headless
    std::string quality;  // "", "low", "medium" or "high" (unset: chosen from the GL renderer)
    // --drop-offset X,Y: the built-in player and scripts let clips go this far (world units, in the
    // plane of the buckle) from each buckle's snap point, to show a level does not hinge on an exact drop.
    std::optional<std::pair<float, float>> dropOffset;
    // Outside services.
    std::string remoteConfig;   // --remote-config: file or http(s) link
    std::string socialFixture;  // --social-fixture FILE
    std::string appLink;        // --app-link URL
    std::string socialLogin;    // --social-login allow|cancel|error
    std::string backendStatus;  // --backend-status STATUS

    // Returns an error message, or nothing when the arguments are fine.
    std::optional<std::string> Parse(const std::vector<std::string>& args);
    // Why an output file switch is refused: it names a file inside `dataFolder` (after following
    // links, the file's own too), where it could overwrite the saved progress. Nothing when none does.
    std::optional<std::string> CheckOutputsOutside(const std::string& dataFolder) const;
    static const char* Usage();

private:
    std::optional<std::string> ParseServicesSwitch(const std::vector<std::string>& args, size_t& i);
};
