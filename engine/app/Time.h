#pragma once
#include <cstdint>

namespace engine {

// Frame and physics clocks. Inside FixedUpdate (and physics callbacks) deltaTime reads as the fixed step.
struct Time {
    static inline float time = 0;              // scaled seconds since start
    static inline double timeAsDouble = 0;
    static inline float deltaTime = 0;         // scaled frame time (fixed step inside FixedUpdate)
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline float timeScale = 1;
    static inline uint64_t frameCount = 0;
    static inline double realtimeSinceStartup = 0;  // wall clock
    static inline bool inFixedTimeStep = false;

    static void Reset();
};

}  // namespace engine
