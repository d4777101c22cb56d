#pragma once
#include <map>
#include <string>

// The best star count won on each level, kept in the preference store under a key of its own
// (KEY: a JSON object of level number -> stars, {"1": 3, "12": 2}), apart from the saved record.
class StarRecord {
public:
    static constexpr const char* KEY = "BestStars";

    // The best stars won on `level` so far; 0 when it was never won.
    static int Best(int level);
    // Keeps `stars` as the level's best when it beats the one kept; the file gets it with the
    // store's next save (the record's, a setting's, or the one at quit). True when it was kept.
    static bool Record(int level, int stars);

    // The entry read as it stands. A value that is not such an object is logged and read as empty;
    // before it is first replaced, it is kept under KEY + ".bad", so nothing is lost.
    static std::map<int, int> Read();
};
