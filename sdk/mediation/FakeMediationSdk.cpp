/*
 * Plays the SDK's part in a test: requests made through the public interface become entries in a
 * call log, and the raise helpers push notifications back by hand. Recording a request also stores
 * its unit as the latest for its format, and the helpers read that unit back, so a request must
 * come before the notification if the unit is not to be empty. No timer or queue joins the two
 * sides.
 */
#include "sdk/mediation/FakeMediationSdk.h"

#include <algorithm>
#include <stdexcept>

namespace sdk {

void FakeMediationSdk::Record(const std::string& what, AdFormat format, const std::string& unit, const std::string& placement) {
    calls.push_back({what, format, unit, placement});
    // Holds one unit per format: after loads of "a" and then "b", a raised notification carries
    // "b". ClearCalls leaves this map alone, so raising still works after the log is emptied.
    lastUnit[format] = unit;
}

int FakeMediationSdk::Count(const std::string& what, AdFormat format) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what && c.format == format; }));
}

std::string FakeMediationSdk::UnitOf(AdFormat format) const {
    auto it = lastUnit.find(format);
    return it == lastUnit.end() ? "" : it->second;
}

AdInfo FakeMediationSdk::InfoOf(AdFormat format, const std::string& placement) const {
    return {UnitOf(format), ToString(format), "Fake", placement};
}

void FakeMediationSdk::Load(AdFormat format, const std::string& unit) { Record("load", format, unit); }

bool FakeMediationSdk::IsReady(AdFormat format, const std::string& unit) {
    auto it = ready.find(format);
    // The unit plays no part here; readiness is scripted per format, and a format never scripted
    // is not ready.
    return it != ready.end() && it->second;
}

void FakeMediationSdk::Show(AdFormat format, const std::string& unit, const std::string& placement) {
    Record("show", format, unit, placement);
    // The show is logged and readiness dropped even when nothing was ready.
    ready[format] = false;
}

void FakeMediationSdk::CreateView(AdFormat format, const std::string& unit, AdViewPosition) {
    // Throwing before Record keeps the failed call out of the log, so Count does not change.
    if (failViewCalls) throw std::runtime_error("view creation failed");
    Record("create", format, unit);
}

void FakeMediationSdk::SetViewBackground(AdFormat format, const std::string& unit, AdColor) {
    if (failViewCalls) throw std::runtime_error("view background failed");
    Record("background", format, unit);
}

void FakeMediationSdk::SetViewVisible(AdFormat format, const std::string& unit, bool visible) {
    if (failViewCalls) throw std::runtime_error("view visibility failed");
    Record(visible ? "show_view" : "hide_view", format, unit);
}

void FakeMediationSdk::RaiseInitialized() { OnSdkInitializedEvent.Raise(SdkConfiguration{true, "ZZ"}); }

void FakeMediationSdk::RaiseLoaded(AdFormat format) {
    // Set before raising, so a handler that checks readiness or shows at once finds the
    // advertisement ready.
    ready[format] = true;
    NotificationsOf(format).OnAdLoadedEvent.Raise(UnitOf(format), InfoOf(format, ""));
}

void FakeMediationSdk::RaiseLoadFailed(AdFormat format, int code) {
    NotificationsOf(format).OnAdLoadFailedEvent.Raise(UnitOf(format), ErrorInfo{code, "scripted failure"});
}

void FakeMediationSdk::RaiseDisplayed(AdFormat format, const std::string& placement) {
    NotificationsOf(format).OnAdDisplayedEvent.Raise(UnitOf(format), InfoOf(format, placement));
}

void FakeMediationSdk::RaiseDisplayFailed(AdFormat format, const std::string& placement, int code) {
    NotificationsOf(format).OnAdDisplayFailedEvent.Raise(UnitOf(format), ErrorInfo{code, "scripted failure"}, InfoOf(format, placement));
}

void FakeMediationSdk::RaiseClicked(AdFormat format, const std::string& placement) {
    NotificationsOf(format).OnAdClickedEvent.Raise(UnitOf(format), InfoOf(format, placement));
}

void FakeMediationSdk::RaiseHidden(AdFormat format, const std::string& placement) {
    NotificationsOf(format).OnAdHiddenEvent.Raise(UnitOf(format), InfoOf(format, placement));
}

void FakeMediationSdk::RaiseReward(AdFormat format, const std::string& placement) {
    NotificationsOf(format).OnAdReceivedRewardEvent.Raise(UnitOf(format), AdReward{"coins", 1}, InfoOf(format, placement));
}

}  // namespace sdk
