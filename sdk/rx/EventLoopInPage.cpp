// EventLoop in the browser build, which has one thread: posted actions wait in the loop's queue and
// run in order on the main thread at the start of the next frame (through Engine::Post), never on
// the stack of the code that posted them, as they would on a thread of their own.
#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "engine/app/Log.h"
#include "engine/loop/Engine.h"
#include "sdk/rx/EventLoop.h"

namespace sdk::rx {

namespace {

std::vector<EventLoop*> _live;
bool _scheduled = false;
const EventLoop* _running = nullptr;

void RunSafely(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Background action failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("Background action failed");
    }
}

}  // namespace

EventLoop::EventLoop() { _live.push_back(this); }

EventLoop::~EventLoop() {
    Drain();  // the actions already posted still run
    std::erase(_live, this);
}

void EventLoop::Post(std::function<void()> action) {
    actions.push_back(std::move(action));
    if (_scheduled) return;
    _scheduled = true;
    engine::Engine::Get().Post([] {
        _scheduled = false;
        for (EventLoop* loop : std::vector<EventLoop*>(_live))
            if (std::find(_live.begin(), _live.end(), loop) != _live.end()) loop->Drain();
    });
}

void EventLoop::Drain() {
    if (running) return;  // an action draining its own loop: the rest runs after it
    running = true;
    const EventLoop* outer = std::exchange(_running, this);
    while (!actions.empty()) {
        auto action = std::move(actions.front());
        actions.pop_front();
        RunSafely(action);
    }
    _running = outer;
    running = false;
}

bool EventLoop::IsLoopThread() const { return _running == this; }

void EventLoop::Loop() {}

}  // namespace sdk::rx
#endif
