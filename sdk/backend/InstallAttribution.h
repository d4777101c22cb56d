#pragma once
#include <string>

namespace sdk::backend {

// Receives the attribution SDK's conversion data (unused by the game).
class IAttributionReceiver {
public:
    virtual ~IAttributionReceiver() = default;
};

// Start-up of the install-attribution SDK.
class IInstallAttribution {
public:
    virtual ~IInstallAttribution() = default;
    virtual void SetIsDebug(bool debug) = 0;
    // `devKey` is a secret of the build: implementations never write it anywhere.
    virtual void InitSDK(const std::string& devKey, const std::string& appId, IAttributionReceiver* receiver) = 0;
    virtual void StartSDK() = 0;
};

}  // namespace sdk::backend
