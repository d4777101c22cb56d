/*
 * Keeps one wait object per rounded duration in a map that is filled on demand.
 */
#include "game/core/Yielders.h"

#include <cmath>

std::unordered_map<float, std::unique_ptr<engine::WaitForSeconds>>& Yielders::_cache() {
    static std::unordered_map<float, std::unique_ptr<engine::WaitForSeconds>> cache = [] {
        std::unordered_map<float, std::unique_ptr<engine::WaitForSeconds>> c;
        c.reserve(32);
        return c;
    }();
    return cache;
}

// For example, 1.237 becomes 123.7, rounds to 124 and gives the key 1.24.
float Yielders::Key(float seconds) {
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(seconds) * 100.0) / 100.0);
}

const engine::WaitForSeconds& Yielders::Get(float seconds) {
    float key = Key(seconds);
    auto& cache = _cache();
    auto it = cache.find(key);
    // Entries are not erased and each wait sits behind its own pointer, so references handed out
    // earlier survive a rehash.
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<engine::WaitForSeconds>(engine::WaitForSeconds{key})).first;
    return *it->second;
}
