#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// What a routine can wait for. Wait objects are plain values, so one instance can be shared by any
// number of routines (see the game's wait cache).
struct WaitForSeconds {
    float seconds = 0;  // scaled game time
};
struct WaitForNextFrame {};    // resumes after Update of the next frame
struct WaitForFixedUpdate {};  // resumes after the next physics step and its contact callbacks
struct WaitForEndOfFrame {};   // resumes after drawing, at the end of this frame

enum class WaitKind : uint8_t { None, Seconds, NextFrame, FixedUpdate, EndOfFrame };

// A timed routine: a C++20 coroutine that co_awaits the waits above. Start it with
// Component::StartRoutine; it runs at once up to its first wait.
//
//   engine::Routine Blink() {
//       for (;;) { Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double resumeAt = 0;  // for Seconds: game time at which to resume
        uint64_t waitFrame = 0;  // frame in which the wait began
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(const WaitForSeconds& w);
        std::suspend_always await_transform(WaitForNextFrame);
        std::suspend_always await_transform(WaitForFixedUpdate);
        std::suspend_always await_transform(WaitForEndOfFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }
    Handle Release() { return std::exchange(handle, {}); }

private:
    void Destroy() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Identifies a started routine so that it can be stopped. A default handle refers to nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

}  // namespace engine
