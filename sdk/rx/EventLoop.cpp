#ifndef __EMSCRIPTEN__
#include "sdk/rx/EventLoop.h"

#include <exception>

#include "engine/app/Log.h"

namespace sdk::rx {

EventLoop::EventLoop() : thread([this] { Loop(); }) {}

EventLoop::~EventLoop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

bool EventLoop::IsLoopThread() const { return std::this_thread::get_id() == thread.get_id(); }

void EventLoop::Post(std::function<void()> action) {
    {
        std::lock_guard lock(mutex);
        actions.push_back(std::move(action));
    }
    wake.notify_one();
}

void EventLoop::Drain() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return actions.empty() && !running; });
}

void EventLoop::Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !actions.empty(); });
        if (actions.empty()) {
            if (stopping) return;
            continue;
        }
        auto action = std::move(actions.front());
        actions.pop_front();
        running = true;
        lock.unlock();
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Background action failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("Background action failed");
        }
        lock.lock();
        running = false;
        if (actions.empty()) idle.notify_all();
    }
}

}  // namespace sdk::rx
#endif
