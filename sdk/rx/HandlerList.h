#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk::rx {

// A multicast list of handlers that any thread may add to, remove from and invoke. Every change
// builds a new list and swaps it in with one compare-and-swap, retried while another thread changed
// the list in between; Invoke calls the handlers of the list it read once, in the order they were
// added, on the caller's thread. (The swap is guarded by a short lock rather than
// std::atomic<std::shared_ptr>, whose libstdc++ 12 form the thread checker cannot follow; no
// handler ever runs under it.)
template <class... Args>
class HandlerList {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    HandlerList() : list(std::make_shared<const List>()) {}
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;

    // Appends `handler`; the id removes it again.
    Id Add(Handler handler) {
        Id id = nextId.fetch_add(1);
        Entry entry{id, std::make_shared<const Handler>(std::move(handler))};
        Replace([&](List& l) { l.push_back(entry); });
        return id;
    }
    // Removes the handler with `id`; an id that is not there changes nothing.
    void Remove(Id id) {
        Replace([&](List& l) { std::erase_if(l, [&](const Entry& e) { return e.id == id; }); });
    }
    void Invoke(Args... args) const {
        std::shared_ptr<const List> current = Load();
        for (const Entry& e : *current) (*e.handler)(args...);
    }
    size_t Count() const { return Load()->size(); }

private:
    struct Entry {
        Id id;
        std::shared_ptr<const Handler> handler;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Load() const {
        std::lock_guard lock(swap);
        return list;
    }
    // Swaps in `replacement` if the list is still `expected`; else hands back the list as it is now.
    bool CompareAndSwap(std::shared_ptr<const List>& expected, std::shared_ptr<const List> replacement) {
        std::shared_ptr<const List> old;  // let go after the lock: a handler's end may edit this list
        std::lock_guard lock(swap);
        if (list != expected) {
            expected = list;
            return false;
        }
        old = std::exchange(list, std::move(replacement));
        return true;
    }
    template <class Edit>
    void Replace(Edit edit) {
        std::shared_ptr<const List> current = Load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            edit(*next);
            if (CompareAndSwap(current, std::move(next))) return;
        }
    }

    mutable std::mutex swap;
    std::shared_ptr<const List> list;
    std::atomic<Id> nextId{1};
};

}  // namespace sdk::rx
