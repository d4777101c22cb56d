#pragma once
#include <functional>

namespace engine {

// The drawable surface in pixels; the window backend keeps it up to date.
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline bool fullScreen = false;
    static inline float dpi = 96;
    // Asks the backend for a resolution (and full-screen state).
    static void SetResolution(int width, int height, bool fullScreen);
    // Installed by the window backend to apply resolution requests.
    static inline std::function<void(int, int, bool)> onResolutionRequest;
};

}  // namespace engine
