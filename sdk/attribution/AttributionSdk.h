#pragma once
#include <map>
#include <memory>
#include <string>

namespace sdk {

// The install-attribution SDK as the game calls it: a device identifier of its own and in-app
// events, each a name with a map of text values.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    // Starts the SDK with the developer key (a setting; never logged).
    virtual void Start(const std::string& devKey) = 0;
    // The SDK's identifier of this device (made once, then the same for the life of the install).
    virtual std::string GetDeviceId() = 0;
    virtual void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) = 0;

    // The installed SDK: the local journal in the data folder unless another was installed.
    static std::shared_ptr<AttributionSdk> Current();
    // Installs an SDK for the rest of the run (nullptr: back to the local journal).
    static void Install(std::shared_ptr<AttributionSdk> sdk);
};

}  // namespace sdk
