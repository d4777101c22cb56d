#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sdk::rx {

// One thread that runs posted actions in the order they were posted. The destructor lets the actions
// already posted finish, then joins the thread; when the last owner lets go of the loop inside one
// of its own actions (a posted action held the last reference), the thread cannot join itself, so it
// finishes those actions on its own and ends.
// The browser build has no threads: there the actions run in the same order on the main thread, at
// the start of the frame after they were posted.
class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Post(std::function<void()> action);
    // Blocks until every action posted before the call has run (tests). Never call it from the loop.
    void Drain();
    bool IsLoopThread() const;

private:
#ifndef __EMSCRIPTEN__
    // Shared with the thread, which may outlive the loop object (see above).
    struct State {
        std::mutex mutex;
        std::condition_variable wake, idle;
        std::deque<std::function<void()>> actions;
        bool stopping = false;
        bool running = false;
    };
    static void Loop(State& state);
    std::shared_ptr<State> state;
    std::thread thread;
#else
    std::deque<std::function<void()>> actions;
    bool stopping = false;
    bool running = false;
#endif
};

}  // namespace sdk::rx
