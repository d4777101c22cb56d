#pragma once
#include <map>
#include <string>
#include <vector>

#include "sdk/mediation/MediationSdk.h"

namespace sdk {

// A scriptable mediation SDK for tests. It records every call, answers readiness as scripted (a
// show consumes the ready advertisement), and raises notifications only when the test says so,
// synchronously, through the helpers below or the public notification members.
class FakeMediationSdk : public MediationSdk {
public:
    struct Call {
        std::string what;  // "load", "show", "create", "background", "show_view", "hide_view"
        AdFormat format = AdFormat::INTERSTITIAL;
        std::string unit;
        std::string placement;
    };

    std::string userId;
    std::string sdkKey;
    int initializeCount = 0;
    // While set, the view calls (create, background, show, hide) throw std::runtime_error.
    bool failViewCalls = false;

    void SetUserId(const std::string& id) override { userId = id; }
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override { ++initializeCount; }

    void SetReady(AdFormat format, bool isReady) { ready[format] = isReady; }
    const std::vector<Call>& Calls() const { return calls; }
    int Count(const std::string& what, AdFormat format) const;
    void ClearCalls() { calls.clear(); }

    // Raise the notifications as the real SDK would (unit taken from the last call for the format).
    void RaiseInitialized();
    void RaiseLoaded(AdFormat format);
    void RaiseLoadFailed(AdFormat format, int code);
    void RaiseDisplayed(AdFormat format, const std::string& placement);
    void RaiseDisplayFailed(AdFormat format, const std::string& placement, int code);
    void RaiseClicked(AdFormat format, const std::string& placement);
    void RaiseHidden(AdFormat format, const std::string& placement);
    void RaiseReward(AdFormat format, const std::string& placement);

protected:
    void Load(AdFormat format, const std::string& unit) override;
    bool IsReady(AdFormat format, const std::string& unit) override;
    void Show(AdFormat format, const std::string& unit, const std::string& placement) override;
    void CreateView(AdFormat format, const std::string& unit, AdViewPosition position) override;
    void SetViewBackground(AdFormat format, const std::string& unit, AdColor color) override;
    void SetViewVisible(AdFormat format, const std::string& unit, bool visible) override;

private:
    void Record(const std::string& what, AdFormat format, const std::string& unit, const std::string& placement = "");
    std::string UnitOf(AdFormat format) const;
    AdInfo InfoOf(AdFormat format, const std::string& placement) const;
    std::map<AdFormat, bool> ready;
    std::map<AdFormat, std::string> lastUnit;
    std::vector<Call> calls;
};

}  // namespace sdk
