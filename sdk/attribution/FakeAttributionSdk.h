#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/attribution/AttributionSdk.h"

namespace sdk {

// An attribution SDK for tests: a fixed device identifier, the start-up calls in order (with the
// key kept apart) and a list of the events sent.
class FakeAttributionSdk : public AttributionSdk {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };
    std::string deviceId = "fake-device-id";
    std::string devKey;
    // "SetIsDebug:true|false", "InitSDK:<app id>:receiver|no-receiver", "StartSDK".
    std::vector<std::string> calls;
    // Runs on every start-up call as it is recorded, so a test can see what else had happened by then.
    std::function<void(const std::string& call)> onCall;
    std::vector<Event> events;

    void SetIsDebug(bool debug) override { Record(std::string("SetIsDebug:") + (debug ? "true" : "false")); }
    void InitSDK(const std::string& key, const std::string& appId, AttributionReceiver* receiver) override {
        devKey = key;
        Record("InitSDK:" + appId + (receiver ? ":receiver" : ":no-receiver"));
    }
    void StartSDK() override { Record("StartSDK"); }
    std::string GetDeviceId() override { return deviceId; }
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override {
        events.push_back({eventName, values});
    }

private:
    void Record(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }
};

}  // namespace sdk
