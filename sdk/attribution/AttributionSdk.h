#pragma once
#include <map>
#include <memory>
#include <string>

namespace sdk {

// Receives the attribution SDK's conversion data (the game passes none).
class AttributionReceiver {
public:
    virtual ~AttributionReceiver() = default;
};

// The install-attribution SDK as the game calls it: initialised and started once at launch, then a
// device identifier of its own and in-app events, each a name with a map of text values.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void SetIsDebug(bool debug) = 0;
    // `devKey` is a secret of the build (a setting): implementations never write it anywhere.
    virtual void InitSDK(const std::string& devKey, const std::string& appId, AttributionReceiver* receiver) = 0;
    virtual void StartSDK() = 0;
    // The SDK's identifier of this device (made once, then the same for the life of the install).
    virtual std::string GetDeviceId() = 0;
    virtual void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) = 0;

    // The installed SDK: the local journal in the data folder unless another was installed.
    static std::shared_ptr<AttributionSdk> Current();
    // Installs an SDK for the rest of the run (nullptr: back to the local journal).
    static void Install(std::shared_ptr<AttributionSdk> sdk);
};

}  // namespace sdk
