/*
 * Queues screenshot requests until a caller takes the whole batch.
 */
#include "engine/render/ScreenCapture.h"

namespace engine {

namespace {
std::vector<ScreenCapture::Request> _pending;
}

void ScreenCapture::CaptureScreenshot(const std::string& path, std::function<void(bool)> done) {
    _pending.push_back({path, std::move(done)});
}

bool ScreenCapture::HasPending() { return !_pending.empty(); }

std::vector<ScreenCapture::Request> ScreenCapture::TakePending() {
    std::vector<Request> out;
    // Swapping empties the queue before any `done` runs, so a callback can queue another capture
    // for a later batch.
    out.swap(_pending);
    return out;
}

}  // namespace engine
