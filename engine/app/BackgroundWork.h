#pragma once
#include <future>

namespace engine {

// How work meant for a background thread starts (std::async): on a thread of its own, or, in the
// browser build, which has no threads, deferred: it runs on the thread that first waits for it.
// Code polling such a future treats std::future_status::deferred as "ready to be taken".
#ifdef __EMSCRIPTEN__
inline constexpr std::launch BACKGROUND_LAUNCH = std::launch::deferred;
#else
inline constexpr std::launch BACKGROUND_LAUNCH = std::launch::async;
#endif

}  // namespace engine
