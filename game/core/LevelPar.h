#pragma once
#include <optional>
#include <string>

// How well a winning plan did against the level's par, the fewest straps that win it. A level file
// carries its par as a top-level whole number ("par": 3) beside its solution; a file without one
// takes the length of its solution.
class LevelPar {
public:
    // The par of a scene by its number; nothing (and `error` set) when the file has neither a par
    // nor a solution, or either is malformed.
    static std::optional<int> ForScene(int sceneNumber, std::string& error);
    static std::optional<int> FromText(const std::string& text, const std::string& fileName, std::string& error);

    // Stars for a win with `straps` fastened at the start: three at par (or under it), two at one
    // strap more, one beyond.
    static int Stars(int straps, int par);
    static constexpr int MAX_STARS = 3;
};
