#pragma once
#include <memory>
#include <unordered_map>

#include "engine/routine/Routine.h"

// Shared wait objects: equal durations (to two decimals) use one object for the whole run.
// Main thread only.
class Yielders {
public:
    // A wait of `seconds`, rounded to two decimals (midpoint to even): Get(0.254) is Get(0.25).
    static const engine::WaitForSeconds& Get(float seconds);
    // The rounded key used for `seconds`.
    static float Key(float seconds);
    static inline const engine::WaitForEndOfFrame EndOffFrame{};

private:
    static std::unordered_map<float, std::unique_ptr<engine::WaitForSeconds>>& _cache();
};
