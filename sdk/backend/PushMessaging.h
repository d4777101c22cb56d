#pragma once
#include <map>
#include <memory>
#include <string>

#include "sdk/rx/HandlerList.h"

namespace sdk::backend {

struct TokenReceivedEventArgs {
    std::string Token;
};
struct MessageReceivedEventArgs {
    std::string From;
    std::map<std::string, std::string> Data;
};

// Push messaging: a registration token and incoming messages, delivered on the service's own thread.
class IPushMessaging {
public:
    virtual ~IPushMessaging() = default;
    // Whether the service registers for a token when it starts.
    virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
    virtual rx::HandlerList<const TokenReceivedEventArgs&>::Id AddTokenReceived(
        std::function<void(const TokenReceivedEventArgs&)> handler) = 0;
    virtual void RemoveTokenReceived(rx::HandlerList<const TokenReceivedEventArgs&>::Id id) = 0;
    virtual rx::HandlerList<const MessageReceivedEventArgs&>::Id AddMessageReceived(
        std::function<void(const MessageReceivedEventArgs&)> handler) = 0;
    virtual void RemoveMessageReceived(rx::HandlerList<const MessageReceivedEventArgs&>::Id id) = 0;
};

}  // namespace sdk::backend
