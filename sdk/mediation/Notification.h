#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace sdk {

// A notification an SDK raises and its subscribers receive, in the order they subscribed.
// Subscribe returns a token for Unsubscribe. A handler may subscribe or unsubscribe while the
// notification is being delivered; the change takes effect from the next delivery.
template <class... Args>
class Notification {
public:
    using Handler = std::function<void(Args...)>;

    int Subscribe(Handler handler) {
        handlers.emplace_back(nextToken, std::move(handler));
        return nextToken++;
    }
    void Unsubscribe(int token) {
        std::erase_if(handlers, [token](const auto& h) { return h.first == token; });
    }
    size_t SubscriberCount() const { return handlers.size(); }

    void Raise(Args... args) const {
        auto current = handlers;
        for (auto& [token, handler] : current) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int nextToken = 1;
};

}  // namespace sdk
