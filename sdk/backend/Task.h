#pragma once
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/rx/Observable.h"

namespace sdk::backend {

using Unit = rx::Unit;

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// The thread pool of the backend stand-ins: continuations attached to a task that has already
// finished run here, never on the stack of the code that attached them.
void RunInBackground(std::function<void()> action);
// Waits until every background action posted so far has run (tests).
void DrainBackground();

template <class T>
class TaskCompletionSource;

// The result of an asynchronous backend call. A continuation attached with ContinueWith runs however
// the task ends (completed, faulted or canceled): on the thread that finishes the task, or in the
// background when the task had already finished.
template <class T>
class Task {
public:
    TaskStatus Status() const {
        std::lock_guard lock(state->mutex);
        return state->status;
    }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The value of a task that ran to completion (throws otherwise).
    T Result() const {
        std::lock_guard lock(state->mutex);
        if (state->status != TaskStatus::RanToCompletion) throw std::logic_error("the task has no result");
        return *state->result;
    }
    std::exception_ptr Exception() const {
        std::lock_guard lock(state->mutex);
        return state->error;
    }
    // Waits for the end, at most `timeout`; true when the task has ended (tests).
    bool Wait(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(state->mutex);
        return state->done.wait_for(lock, timeout, [&] { return state->status != TaskStatus::Running; });
    }

    // `f` takes this task and returns a value (or nothing); the returned task ends with that value,
    // or faults with what `f` threw.
    template <class F, class R0 = std::invoke_result_t<F, const Task<T>&>,
              class R = std::conditional_t<std::is_void_v<R0>, Unit, R0>>
    Task<R> ContinueWith(F f) const {
        TaskCompletionSource<R> next;
        // The continuation gets the task when it runs (holding it here would keep a task that never
        // ends alive through its own continuation list).
        auto run = [f, next](const Task<T>& task) mutable {
            try {
                if constexpr (std::is_void_v<R0>) {
                    f(task);
                    next.SetResult(Unit{});
                } else {
                    next.SetResult(f(task));
                }
            } catch (...) {
                next.SetException(std::current_exception());
            }
        };
        bool finished;
        {
            std::lock_guard lock(state->mutex);
            finished = state->status != TaskStatus::Running;
            if (!finished) state->continuations.push_back(run);
        }
        if (finished) RunInBackground([run, self = *this]() mutable { run(self); });
        return next.GetTask();
    }

private:
    friend class TaskCompletionSource<T>;
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::exception_ptr error;
        std::vector<std::function<void(const Task<T>&)>> continuations;
    };
    explicit Task(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

// The producer's side of a Task: ends it once; later attempts are ignored.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state(std::make_shared<typename Task<T>::State>()) {}
    Task<T> GetTask() const { return Task<T>(state); }

    bool SetResult(T value) {
        return Finish(TaskStatus::RanToCompletion, [&](auto& s) { s.result = std::move(value); });
    }
    bool SetException(std::exception_ptr error) {
        return Finish(TaskStatus::Faulted, [&](auto& s) { s.error = error; });
    }
    bool SetCanceled() {
        return Finish(TaskStatus::Canceled, [](auto&) {});
    }

private:
    template <class Fill>
    bool Finish(TaskStatus status, Fill fill) {
        std::vector<std::function<void(const Task<T>&)>> continuations;
        {
            std::lock_guard lock(state->mutex);
            if (state->status != TaskStatus::Running) return false;
            fill(*state);
            state->status = status;
            continuations.swap(state->continuations);
        }
        state->done.notify_all();
        Task<T> task(state);
        for (auto& c : continuations) c(task);
        return true;
    }
    std::shared_ptr<typename Task<T>::State> state;
};

// A task that has already ended with `value`.
template <class T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.SetResult(std::move(value));
    return source.GetTask();
}

}  // namespace sdk::backend
