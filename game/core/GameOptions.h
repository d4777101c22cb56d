#pragma once
#include <optional>

// Run options that come from the command line (set before the first scene is loaded).
struct GameOptions {
    // --level N: the first level played, as if the saved record said N (the record itself is only
    // changed when the game saves).
    static inline std::optional<int> levelOverride;
    // --levels-played N: quit once the Nth level has ended (won or lost); 0 means no limit.
    static inline int levelsPlayedLimit = 0;
    // Levels ended so far in this run, and how many of them were won.
    static inline int levelsEnded = 0;
    static inline int levelsWon = 0;

    static void Reset() {
        levelOverride.reset();
        levelsPlayedLimit = 0;
        levelsEnded = 0;
        levelsWon = 0;
    }
};
