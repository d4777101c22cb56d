#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Screenshots of the window: the next drawn frame is written to a PNG file. Without a window
// (headless) a request fails with a logged warning.
class ScreenCapture {
public:
    // Queues a capture of the next frame the window draws; `done` (optional) gets the outcome.
    static void CaptureScreenshot(const std::string& path, std::function<void(bool ok)> done = {});
    // Used by the backends.
    static bool HasPending();
    struct Request {
        std::string path;
        std::function<void(bool)> done;
    };
    static std::vector<Request> TakePending();
};

}  // namespace engine
