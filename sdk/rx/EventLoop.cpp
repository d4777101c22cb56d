#include "sdk/rx/EventLoop.h"

#include <exception>

#include "engine/app/Log.h"

#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#endif

namespace sdk::rx {

namespace {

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

#ifndef __EMSCRIPTEN__

EventLoop::EventLoop() : state(std::make_shared<State>()), thread([s = state] { Loop(*s); }) {}

EventLoop::~EventLoop() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    if (!thread.joinable()) return;
    if (IsLoopThread())
        thread.detach();  // destroyed by one of its own actions: the thread ends once the queue is empty
    else
        thread.join();
}

bool EventLoop::IsLoopThread() const { return std::this_thread::get_id() == thread.get_id(); }

void EventLoop::Post(std::function<void()> action) {
    {
        std::lock_guard lock(state->mutex);
        state->actions.push_back(std::move(action));
    }
    state->wake.notify_one();
}

void EventLoop::Drain() {
    std::unique_lock lock(state->mutex);
    state->idle.wait(lock, [&] { return state->actions.empty() && !state->running; });
}

void EventLoop::Loop(State& state) {
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&] { return state.stopping || !state.actions.empty(); });
        if (state.actions.empty()) {
            if (state.stopping) return;
            continue;
        }
        auto action = std::move(state.actions.front());
        state.actions.pop_front();
        state.running = true;
        lock.unlock();
        RunSafely(action);
        action = nullptr;  // what the action held is let go on this thread, before the next one runs
        lock.lock();
        state.running = false;
        if (state.actions.empty()) state.idle.notify_all();
    }
}

#else

// The browser build has one thread: posted actions wait in the loop's queue and run in order on the
// main thread at the start of the next frame (through Engine::Post), never on the stack of the code
// that posted them, as they would on a thread of their own.
namespace {
std::vector<EventLoop*> _live;
bool _scheduled = false;
const EventLoop* _running = nullptr;
}  // namespace

EventLoop::EventLoop() { _live.push_back(this); }

EventLoop::~EventLoop() {
    stopping = true;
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

#endif

}  // namespace sdk::rx
