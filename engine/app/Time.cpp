/*
 * Puts the clocks back to their starting values, except realtimeSinceStartup, which keeps its
 * value.
 */
#include "engine/app/Time.h"

namespace engine {

void Time::Reset() {
    time = 0;
    timeAsDouble = 0;
    deltaTime = 0;
    unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.0f / 3.0f;
    timeScale = 1;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace engine
