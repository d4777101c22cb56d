#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/rx/HandlerList.h"
#include "sdk/rx/Subscription.h"

namespace sdk::rx {

// The value of streams that only signal that something happened.
struct Unit {
    bool operator==(const Unit&) const = default;
};

// What a subscriber is told: values, then at most one end (an error or completion).
template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onCompleted;
};

template <class T>
class Observable;

namespace detail {

// Guards one subscriber: after its end nothing more reaches it, and the end tears the upstream
// subscription down.
template <class T>
class SafeSink : public std::enable_shared_from_this<SafeSink<T>> {
public:
    explicit SafeSink(Observer<T> o) : observer(std::move(o)) {}

    void Next(const T& value) {
        if (stopped.load()) return;
        if (observer.onNext) observer.onNext(value);
    }
    void Error(std::exception_ptr error) {
        if (stopped.exchange(true)) return;
        if (observer.onError) observer.onError(error);
        Stop();
    }
    void Completed() {
        if (stopped.exchange(true)) return;
        if (observer.onCompleted) observer.onCompleted();
        Stop();
    }
    // The upstream handle arrives once subscribing returned; an end that came first tears it down now.
    void SetUpstream(Subscription s) {
        {
            std::lock_guard lock(mutex);
            upstream = s;
        }
        if (stopped.load()) s.Unsubscribe();
    }
    void Stop() {
        stopped.store(true);
        Subscription up, handle;
        {
            std::lock_guard lock(mutex);
            up = upstream;
            handle = own;
        }
        up.Unsubscribe();
        handle.Unsubscribe();
    }
    void SetOwn(Subscription s) {
        std::lock_guard lock(mutex);
        own = s;
    }
    Observer<T> AsObserver() {
        auto self = this->shared_from_this();
        return Observer<T>{[self](const T& v) { self->Next(v); }, [self](std::exception_ptr e) { self->Error(e); },
                           [self] { self->Completed(); }};
    }

private:
    Observer<T> observer;
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    Subscription upstream;
    Subscription own;  // the handle given to the subscriber (it holds this sink only weakly)
};

template <class F, class T>
using SelectManyInner = typename std::invoke_result_t<F, const T&>::ValueType;

// What a replaying stream (Replay) keeps of its source.
template <class T>
struct ReplayState {
    std::recursive_mutex delivery;  // replay and live values reach a subscriber one at a time, in order
    std::mutex mutex;
    std::vector<T> values;
    std::exception_ptr error;
    bool completed = false;
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, Observer<T>>> live;
    Subscription upstream;

    // Records one signal of the source and hands it to the live subscribers (all leave on an end).
    template <class Record, class Send>
    void Deliver(Record record, Send send, bool ends) {
        std::lock_guard order(delivery);
        std::vector<Observer<T>> targets;
        {
            std::lock_guard lock(mutex);
            record(*this);
            for (auto& [id, o] : live) targets.push_back(o);
            if (ends) live.clear();
        }
        for (auto& o : targets) send(o);
    }
    void StopFollowing() {
        Subscription up;
        {
            std::lock_guard lock(mutex);
            up = upstream;
        }
        up.Unsubscribe();
    }
};

// Shared by a replaying stream and its live subscriptions: when the last of them goes, the
// following of the source stops (until then the source holds the state).
template <class T>
struct ReplayGuard {
    std::weak_ptr<ReplayState<T>> state;
    ~ReplayGuard() {
        if (auto s = state.lock()) s->StopFollowing();
    }
};

}  // namespace detail

// A cold observable sequence: nothing happens until someone subscribes, and every subscription runs
// the subscribe function afresh.
template <class T>
class Observable {
public:
    using ValueType = T;
    using SubscribeFn = std::function<Subscription(Observer<T>)>;

    explicit Observable(SubscribeFn fn) : subscribeFn(std::move(fn)) {}

    // The handle ends the subscription; it reads as ended once the stream has ended by itself too.
    Subscription Subscribe(Observer<T> observer) const {
        auto sink = std::make_shared<detail::SafeSink<T>>(std::move(observer));
        std::weak_ptr<detail::SafeSink<T>> weak = sink;
        Subscription own([weak] {
            if (auto s = weak.lock()) s->Stop();
        });
        sink->SetOwn(own);
        Subscription upstream = subscribeFn(sink->AsObserver());
        sink->SetUpstream(upstream);
        return own;
    }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError = {},
                           std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    // Only the values for which `predicate` holds.
    template <class P>
    Observable<T> Where(P predicate) const {
        auto source = *this;
        return Observable<T>([source, predicate](Observer<T> o) {
            auto next = o.onNext;
            o.onNext = [next, predicate](const T& v) {
                if (predicate(v)) next(v);
            };
            return source.Subscribe(std::move(o));
        });
    }

    // Each value mapped through `f`.
    template <class F, class R = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<R> Select(F f) const {
        auto source = *this;
        return Observable<R>([source, f](Observer<R> o) {
            auto next = o.onNext;
            return source.Subscribe(Observer<T>{[next, f](const T& v) { next(f(v)); }, o.onError, o.onCompleted});
        });
    }

    // Of a stream of shared pointers to a base class: only the values that are instances of D.
    template <class D>
    auto OfType() const {
        using Base = typename T::element_type;
        using Ptr = std::shared_ptr<std::conditional_t<std::is_const_v<Base>, const D, D>>;
        auto source = *this;
        return Observable<Ptr>([source](Observer<Ptr> o) {
            auto next = o.onNext;
            return source.Subscribe(Observer<T>{[next](const T& v) {
                                                    if (auto d = std::dynamic_pointer_cast<typename Ptr::element_type>(v)) next(d);
                                                },
                                                o.onError, o.onCompleted});
        });
    }

    // Each value turned into a stream by `f`; the values of all those streams, and the first error
    // of any of them, reach the subscriber. It completes when this stream and every inner one have.
    template <class F, class R = detail::SelectManyInner<F, T>>
    Observable<R> SelectMany(F f) const {
        auto source = *this;
        return Observable<R>([source, f](Observer<R> o) {
            struct Shared {
                std::mutex mutex;
                std::vector<Subscription> inner;
                int open = 1;  // the outer stream plus every inner one still running
                Observer<R> out;
            };
            auto shared = std::make_shared<Shared>();
            shared->out = o;
            auto finishOne = [shared] {
                bool done;
                {
                    std::lock_guard lock(shared->mutex);
                    done = --shared->open == 0;
                }
                if (done && shared->out.onCompleted) shared->out.onCompleted();
            };
            Subscription outer = source.Subscribe(Observer<T>{
                [shared, f, finishOne](const T& v) {
                    {
                        std::lock_guard lock(shared->mutex);
                        ++shared->open;
                    }
                    Subscription s = f(v).Subscribe(Observer<R>{shared->out.onNext, shared->out.onError, finishOne});
                    std::lock_guard lock(shared->mutex);
                    std::erase_if(shared->inner, [](const Subscription& x) { return !x.IsSubscribed(); });
                    if (s.IsSubscribed()) shared->inner.push_back(s);
                },
                shared->out.onError, finishOne});
            // The source holds `shared` while it runs; the handle only reaches it, so no cycle keeps it.
            std::weak_ptr<Shared> weak = shared;
            return Subscription([weak, outer] {
                outer.Unsubscribe();
                auto shared = weak.lock();
                if (!shared) return;
                std::vector<Subscription> inner;
                {
                    std::lock_guard lock(shared->mutex);
                    inner.swap(shared->inner);
                }
                for (auto& s : inner) s.Unsubscribe();
            });
        });
    }

private:
    SubscribeFn subscribeFn;
};

// One value, then completion.
template <class T>
Observable<T> Return(T value) {
    return Observable<T>([value](Observer<T> o) {
        if (o.onNext) o.onNext(value);
        if (o.onCompleted) o.onCompleted();
        return Subscription();
    });
}

// Completion without a value.
template <class T>
Observable<T> Empty() {
    return Observable<T>([](Observer<T> o) {
        if (o.onCompleted) o.onCompleted();
        return Subscription();
    });
}

// Ends at once with `error`.
template <class T>
Observable<T> Throw(std::exception_ptr error) {
    return Observable<T>([error](Observer<T> o) {
        if (o.onError) o.onError(error);
        return Subscription();
    });
}

// A stream from an event's add and remove: each subscription adds its own handler, which pushes
// every invocation into the stream, and ending the subscription removes that handler again (if the
// event still exists). The stream never completes by itself.
template <class T>
Observable<T> FromEvent(std::shared_ptr<HandlerList<T>> event) {
    return Observable<T>([event](Observer<T> o) {
        auto next = o.onNext;
        auto id = event->Add([next](T v) {
            if (next) next(v);
        });
        std::weak_ptr<HandlerList<T>> weak = event;
        return Subscription([weak, id] {
            if (auto list = weak.lock()) list->Remove(id);
        });
    });
}

// The same for an event whose handlers take no arguments: one Unit per invocation.
inline Observable<Unit> FromEvent(std::shared_ptr<HandlerList<>> event) {
    return Observable<Unit>([event](Observer<Unit> o) {
        auto next = o.onNext;
        auto id = event->Add([next] {
            if (next) next(Unit{});
        });
        std::weak_ptr<HandlerList<>> weak = event;
        return Subscription([weak, id] {
            if (auto list = weak.lock()) list->Remove(id);
        });
    });
}

// Starts following `source` now and gives a stream that first replays to each subscriber what
// `source` has produced since (values, then its end), then follows it live. For answers that may
// arrive on another thread before the caller had a chance to subscribe. Following stops when the
// source ends, or once the returned stream is gone and its subscriptions have ended.
template <class T>
Observable<T> Replay(const Observable<T>& source) {
    using State = detail::ReplayState<T>;
    using Guard = detail::ReplayGuard<T>;
    auto state = std::make_shared<State>();
    Subscription upstream = source.Subscribe(Observer<T>{
        [state](const T& v) {
            state->Deliver([&](State& s) { s.values.push_back(v); }, [&](Observer<T>& o) { if (o.onNext) o.onNext(v); }, false);
        },
        [state](std::exception_ptr e) {
            state->Deliver([&](State& s) { s.error = e; }, [&](Observer<T>& o) { if (o.onError) o.onError(e); }, true);
        },
        [state] {
            state->Deliver([](State& s) { s.completed = true; }, [](Observer<T>& o) { if (o.onCompleted) o.onCompleted(); }, true);
        }});
    {
        std::lock_guard lock(state->mutex);
        state->upstream = upstream;
    }
    if (state->error || state->completed) upstream.Unsubscribe();
    auto guard = std::make_shared<Guard>();
    guard->state = state;
    return Observable<T>([state, guard](Observer<T> o) {
        std::lock_guard order(state->delivery);
        std::vector<T> replay;
        std::exception_ptr error;
        bool completed;
        uint64_t id = 0;
        {
            std::lock_guard lock(state->mutex);
            replay = state->values;
            error = state->error;
            completed = state->completed;
            if (!error && !completed) {
                id = state->nextId++;
                state->live.emplace_back(id, o);
            }
        }
        for (auto& v : replay)
            if (o.onNext) o.onNext(v);
        if (error && o.onError) o.onError(error);
        if (!error && completed && o.onCompleted) o.onCompleted();
        std::weak_ptr<State> weak = state;
        return Subscription([weak, guard, id] {
            auto s = weak.lock();
            if (!s || id == 0) return;
            std::lock_guard lock(s->mutex);
            std::erase_if(s->live, [id](const auto& entry) { return entry.first == id; });
        });
    });
}

}  // namespace sdk::rx
