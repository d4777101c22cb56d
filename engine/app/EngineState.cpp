/*
 * Puts the screen and the trace listener back to their defaults, then runs the resets that modules
 * have registered, in the order they were added.
 */
#include "engine/app/EngineState.h"

#include <mutex>
#include <vector>

#include "engine/app/Screen.h"
#include "engine/app/Trace.h"

namespace engine {

namespace {
std::mutex _resetMutex;
// Modules add their resets from static initialisers, which may run before this file's.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

int EngineState::AddReset(std::function<void()> reset) {
    std::lock_guard lock(_resetMutex);
    Resets().push_back(std::move(reset));
    return static_cast<int>(Resets().size());
}

void EngineState::ResetAll() {
    Screen::width = 540;
    Screen::height = 960;
    Screen::fullScreen = false;
    Screen::dpi = 96;
    Trace::SetListener(nullptr);
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(_resetMutex);
        // Copied so that the resets run without the lock and one of them may call AddReset; that
        // addition waits for the next ResetAll.
        resets = Resets();
    }
    for (auto& reset : resets) reset();
}

}  // namespace engine
