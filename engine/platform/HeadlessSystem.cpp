/*
 * Runs the engine's frame hooks with no window: input still goes through Input and then the UI,
 * while each pending screenshot request is answered with failure.
 */
#include "engine/platform/HeadlessSystem.h"

#include "engine/app/Log.h"
#include "engine/app/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UI.h"

namespace engine {

HeadlessSystem::HeadlessSystem() {
    // Resolution requests simply take effect (Screen::SetResolution already stored them).
    Screen::onResolutionRequest = [](int, int, bool) {};
}

HeadlessSystem::~HeadlessSystem() { Screen::onResolutionRequest = nullptr; }

void HeadlessSystem::OnInput() {
    Input::BeginFrame();
    UI::ProcessInput();
}

void HeadlessSystem::OnRender() {
    if (!ScreenCapture::HasPending()) return;
    for (auto& req : ScreenCapture::TakePending()) {
        Log::Warning("No screenshot without a window: " + req.path);
        // The callback is optional; calling it with false tells a requester that the capture is
        // over.
        if (req.done) req.done(false);
    }
}

void HeadlessSystem::OnEngineReset() {
    Input::Reset();
    UI::Reset();
}

}  // namespace engine
