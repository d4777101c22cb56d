#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace sdk::rx {

// A shared pointer that any thread may load and store: std::atomic<std::shared_ptr<T>> where the
// C++ library has it, else (the browser build's libc++) the same two operations under a short lock.
#if defined(__cpp_lib_atomic_shared_ptr)
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <class T>
class AtomicSharedPtr {
public:
    AtomicSharedPtr() = default;
    explicit AtomicSharedPtr(std::shared_ptr<T> value) : value(std::move(value)) {}
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex);
        return value;
    }
    void store(std::shared_ptr<T> replacement) {
        std::shared_ptr<T> old;  // let go of the old value after the lock
        std::lock_guard lock(mutex);
        old = std::exchange(value, std::move(replacement));
    }

private:
    mutable std::mutex mutex;
    std::shared_ptr<T> value;
};
#endif

}  // namespace sdk::rx
