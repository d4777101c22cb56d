/*
 * Stores a requested resolution and passes it to the installed handler, ignoring non-positive
 * sizes.
 */
#include "engine/app/Screen.h"

#include <functional>

namespace engine {

void Screen::SetResolution(int w, int h, bool full) {
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    fullScreen = full;
    if (onResolutionRequest) onResolutionRequest(w, h, full);
}

}  // namespace engine
