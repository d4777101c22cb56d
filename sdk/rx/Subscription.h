#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace sdk::rx {

// The handle of one subscription. Copies share one state; Unsubscribe runs the tear-down once, from
// whichever thread calls it first.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : state(std::make_shared<State>()) {
        state->tearDown = std::move(unsubscribe);
    }

    void Unsubscribe() const {
        if (!state || !state->active.exchange(false)) return;
        std::function<void()> tearDown;
        {
            std::lock_guard lock(state->mutex);
            tearDown = std::move(state->tearDown);
        }
        if (tearDown) tearDown();
    }
    bool IsSubscribed() const { return state && state->active.load(); }

private:
    struct State {
        std::atomic<bool> active{true};
        std::mutex mutex;
        std::function<void()> tearDown;
    };
    std::shared_ptr<State> state;
};

}  // namespace sdk::rx
