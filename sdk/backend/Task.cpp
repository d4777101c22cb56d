/*
 * Runs background actions on one event loop, created on first use and shared by posting and
 * draining.
 */
#include "sdk/backend/Task.h"

#include "sdk/rx/EventLoop.h"

namespace sdk::backend {

namespace {
rx::EventLoop& Background() {
    static rx::EventLoop loop;
    return loop;
}
}  // namespace

void RunInBackground(std::function<void()> action) { Background().Post(std::move(action)); }

void DrainBackground() { Background().Drain(); }

}  // namespace sdk::backend
