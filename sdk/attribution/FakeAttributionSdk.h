#pragma once
#include <map>
#include <string>
#include <vector>

#include "sdk/attribution/AttributionSdk.h"

namespace sdk {

// An attribution SDK for tests: a fixed device identifier and a list of the events sent.
class FakeAttributionSdk : public AttributionSdk {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };
    std::string deviceId = "fake-device-id";
    std::string devKey;
    std::vector<Event> events;

    void Start(const std::string& key) override { devKey = key; }
    std::string GetDeviceId() override { return deviceId; }
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override {
        events.push_back({eventName, values});
    }
};

}  // namespace sdk
