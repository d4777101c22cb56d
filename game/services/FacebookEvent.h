#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "sdk/social/SocialResult.h"

// What the social layer reports on its event channel.
class IFacebookEvent {
public:
    virtual ~IFacebookEvent() = default;
    virtual bool IsSuccess() const = 0;
    // The SDK's result of the operation, when there is one.
    virtual const std::optional<sdk::social::SocialResult>& Result() const = 0;
};

namespace Script::Common::FB::FacebookEvent {

// The outcome of a login; the only event that can be a failure.
class LoginEvent : public IFacebookEvent {
public:
    LoginEvent(sdk::social::SocialResult result, bool isSuccess) : result(std::move(result)), isSuccess(isSuccess) {}
    bool IsSuccess() const override { return isSuccess; }
    const std::optional<sdk::social::SocialResult>& Result() const override { return result; }

private:
    std::optional<sdk::social::SocialResult> result;
    bool isSuccess;
};

// An event that only signals: always a success, without a result.
class SignalEvent : public IFacebookEvent {
public:
    bool IsSuccess() const override { return true; }
    const std::optional<sdk::social::SocialResult>& Result() const override { return none; }

private:
    std::optional<sdk::social::SocialResult> none;
};

// A login to be signalled to the interested code.
class LoginFBEvent : public SignalEvent {};

// The player logged out.
class LogoutEvent : public SignalEvent {};

}  // namespace Script::Common::FB::FacebookEvent

// The error a failed event ends its stream with; the message is the SDK's error text.
class FacebookException : public std::runtime_error {
public:
    explicit FacebookException(const std::optional<sdk::social::SocialResult>& result)
        : std::runtime_error(result ? result->Error : std::string()) {}
};
