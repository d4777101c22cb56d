/*
 * Plays the part of an ad network with timers alone. Requests change state at once, OnFrameEnd
 * counts the timers down, and outcomes go out through Post, so a caller's handler does not run
 * inside its own request. Full-screen advertisements live in slots, keyed by format and unit: Load
 * fills a slot, Show empties it into the single showing entry, and Close clears that. Views take
 * their own path: CreateView only records them, and LoadViews loads and retries them once
 * initialization is done, reporting to the trace without raising notifications.
 */
#include "sdk/mediation/SandboxAdNetwork.h"

#include <algorithm>
#include <cctype>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Random.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"

namespace sdk {

namespace {
bool Online() { return engine::Application::internetReachability != engine::NetworkReachability::NotReachable; }

void TraceSdk(AdFormat format, const char* what, const std::string& unit) {
    engine::Trace::Emit("ad_sdk", {{"format", ToString(format)}, {"what", what}, {"unit", unit}});
}

void TraceSdk(AdFormat format, const char* what, const std::string& unit, const std::string& placement) {
    engine::Trace::Emit("ad_sdk", {{"format", ToString(format)}, {"what", what}, {"unit", unit}, {"placement", placement}});
}

// Falls back to the decimal number when the code has an empty name, so the error text is not
// blank.
std::string CodeText(int code) {
    const char* name = MediationErrorCode::NameOf(code);
    return *name ? name : std::to_string(code);
}
}  // namespace

// One Options object serves every network and is handed out by mutable reference, so a change
// applies to whatever reads it next.
SandboxAdNetwork::Options& SandboxAdNetwork::Settings() {
    static Options options;
    return options;
}

std::shared_ptr<SandboxAdNetwork> SandboxAdNetwork::Active() {
    return std::dynamic_pointer_cast<SandboxAdNetwork>(MediationSdk::Current());
}

// Registers a raw pointer to this object, which is why the destructor has to take it out again.
SandboxAdNetwork::SandboxAdNetwork() {
    engine::Engine::Get().AddSystem(this);
    joined = true;
}

SandboxAdNetwork::~SandboxAdNetwork() {
    if (joined) engine::Engine::Get().RemoveSystem(this);
}

bool SandboxAdNetwork::IsValidUnit(const std::string& unit) {
    // The unsigned char parameter matters: std::isxdigit is undefined for negative values, which a
    // plain char can give for non-ASCII bytes.
    return unit.size() == 16 && std::all_of(unit.begin(), unit.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool SandboxAdNetwork::IsValidSdkKey(const std::string& sdkKey) {
    return sdkKey.size() == 86 && std::all_of(sdkKey.begin(), sdkKey.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

// The queue holds only a weak reference, so a waiting report neither keeps the network alive nor
// runs after it is destroyed. Reports take the network as a parameter for the same reason;
// capturing `this` would bypass that check. The object must be owned by a shared_ptr, or the weak
// reference is empty and the report is dropped.
void SandboxAdNetwork::Post(std::function<void(SandboxAdNetwork&)> report) {
    std::weak_ptr<SandboxAdNetwork> self = weak_from_this();
    engine::Engine::Get().Post([self, report = std::move(report)] {
        if (auto network = self.lock()) report(*network);
    });
}

AdInfo SandboxAdNetwork::InfoOf(AdFormat format, const std::string& unit, const std::string& placement) const {
    return {unit, ToString(format), "Sandbox", placement};
}

void SandboxAdNetwork::InitializeSdk() {
    engine::Trace::Emit("ad_sdk", {{"format", "sdk"}, {"what", "initialize"}});
    // A malformed key is only logged here. Initialization still runs to its end and then reports
    // failure in the configuration.
    if (!IsValidSdkKey(key))
        engine::Log::Error("Sandbox ad network: the SDK key is missing or malformed (86 letters, digits, '-' or '_' expected); "
                           "no advertisement will load");
    // A repeated call during the countdown starts it again; after initialization it leaves the
    // state alone.
    if (!initialized) initializing = Settings().initializeSeconds;
}

void SandboxAdNetwork::Load(AdFormat format, const std::string& unit) {
    TraceSdk(format, "load", unit);
    Slot& slot = slots[{format, unit}];
    // The early return raises no notification for this call; a load under way still reports once
    // when it ends.
    if (slot.status != Status::EMPTY) return;  // one load at a time; a loaded advertisement stays
    const Options& o = Settings();
    slot.status = Status::LOADING;
    // The max keeps the range in order when minLoadSeconds is set above maxLoadSeconds; the
    // latency is then the minimum.
    slot.remaining = engine::Random::Range(o.minLoadSeconds, std::max(o.minLoadSeconds, o.maxLoadSeconds));
}

// Decides the outcome when the latency is over, not when Load was called, so the network, key and
// fill rate of that moment count. The first failing check wins: an invalid unit while offline
// reports NO_NETWORK.
void SandboxAdNetwork::FinishLoad(const Key& k) {
    Slot& slot = slots[k];
    const auto& [format, unit] = k;
    int code = 0;
    if (!Online())
        code = MediationErrorCode::NO_NETWORK;
    else if (!IsValidUnit(unit))
        code = MediationErrorCode::INVALID_AD_UNIT;
    else if (!initialized || !IsValidSdkKey(key))
        code = MediationErrorCode::AD_LOAD_FAILED;
    else if (float fill = Settings().fillRate; !(fill >= 1 || engine::Random::value() < fill))
        code = MediationErrorCode::NO_FILL;
    // The status changes before the report is posted, so IsReady already answers true ahead of the
    // loaded notification, and a failure handler finds the slot EMPTY and can call Load again.
    slot.status = code ? Status::EMPTY : Status::READY;
    // Copies for the report, because `k` refers to a list local to OnFrameEnd that is gone when
    // the report runs.
    AdFormat f = format;
    std::string u = unit;
    Post([f, u, code](SandboxAdNetwork& n) {
        if (code) {
            engine::Trace::Emit("ad_sdk", {{"format", ToString(f)}, {"what", "load_failed"}, {"unit", u}, {"code", code},
                                           {"error", CodeText(code)}});
            n.NotificationsOf(f).OnAdLoadFailedEvent.Raise(u, ErrorInfo{code, CodeText(code)});
        } else {
            TraceSdk(f, "loaded", u);
            n.NotificationsOf(f).OnAdLoadedEvent.Raise(u, n.InfoOf(f, u, ""));
        }
    });
}

bool SandboxAdNetwork::IsReady(AdFormat format, const std::string& unit) {
    auto it = slots.find({format, unit});
    return it != slots.end() && it->second.status == Status::READY;
}

void SandboxAdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
    TraceSdk(format, "show", unit, placement);
    int code = 0;
    // Checked first, so a second Show during an advertisement gets this code whether or not its
    // own unit is ready. A refused Show leaves the slot as it was, and a loaded advertisement
    // stays usable.
    if (showing)
        code = MediationErrorCode::FULLSCREEN_AD_ALREADY_SHOWING;
    else if (!IsReady(format, unit))
        code = MediationErrorCode::FULLSCREEN_AD_NOT_READY;
    if (code) {
        Post([format, unit, placement, code](SandboxAdNetwork& n) {
            engine::Trace::Emit("ad_sdk", {{"format", ToString(format)}, {"what", "display_failed"}, {"unit", unit},
                                           {"placement", placement}, {"code", code}, {"error", CodeText(code)}});
            n.NotificationsOf(format).OnAdDisplayFailedEvent.Raise(unit, ErrorInfo{code, CodeText(code)},
                                                                   n.InfoOf(format, unit, placement));
        });
        return;
    }
    // Showing uses the load up; the unit needs another Load before it can be shown again.
    slots[{format, unit}].status = Status::EMPTY;
    const Options& o = Settings();
    bool rewarded = format != AdFormat::INTERSTITIAL;
    // The lengths are copied from the settings here, so later changes to them do not affect an
    // advertisement already on the screen.
    showing = Shown{format, unit, placement, 0, rewarded ? o.rewardedSeconds : o.interstitialSeconds,
                    rewarded ? o.rewardedClosableAfter : o.interstitialClosableAfter, false};
    Post([format, unit, placement](SandboxAdNetwork& n) {
        TraceSdk(format, "displayed", unit, placement);
        n.NotificationsOf(format).OnAdDisplayedEvent.Raise(unit, n.InfoOf(format, unit, placement));
    });
}

bool SandboxAdNetwork::CanClose() const { return showing && showing->elapsed >= showing->closableAfter; }

bool SandboxAdNetwork::Close() {
    if (!CanClose()) return false;
    // Copied before the reset, since the report needs the details after `showing` is empty.
    Shown closed = *showing;
    showing.reset();
    Post([closed](SandboxAdNetwork& n) {
        TraceSdk(closed.format, "hidden", closed.unit, closed.placement);
        n.NotificationsOf(closed.format).OnAdHiddenEvent.Raise(closed.unit, n.InfoOf(closed.format, closed.unit, closed.placement));
    });
    return true;
}

void SandboxAdNetwork::Click() {
    if (!showing) return;
    Shown clicked = *showing;
    Post([clicked](SandboxAdNetwork& n) {
        TraceSdk(clicked.format, "clicked", clicked.unit, clicked.placement);
        n.NotificationsOf(clicked.format).OnAdClickedEvent.Raise(clicked.unit, n.InfoOf(clicked.format, clicked.unit, clicked.placement));
    });
}

void SandboxAdNetwork::OnFrameEnd() {
    if (initializing) {
        *initializing -= engine::Time::deltaTime;
        if (*initializing <= 0) {
            initializing.reset();
            initialized = true;
            // The key is judged when the countdown ends, so one set after InitializeSdk but before
            // this frame still counts.
            bool ok = IsValidSdkKey(key);
            Post([ok](SandboxAdNetwork& n) {
                engine::Trace::Emit("ad_sdk", {{"format", "sdk"}, {"what", "initialized"}});
                n.OnSdkInitializedEvent.Raise(SdkConfiguration{ok, "ZZ"});
            });
        }
    }
    // Finished keys are gathered in map order, so loads ending in the same frame draw their fill
    // and report by format and unit, not by the order requested.
    std::vector<Key> done;
    for (auto& [k, slot] : slots)
        if (slot.status == Status::LOADING) {
            slot.remaining -= engine::Time::deltaTime;
            if (slot.remaining <= 0) done.push_back(k);
        }
    for (const Key& k : done) FinishLoad(k);
    LoadViews();

    // Unscaled time keeps an advertisement running while the game's time scale is zero; the load
    // timers above use scaled time and would stand still.
    if (showing) {
        showing->elapsed += engine::Time::unscaledDeltaTime;
        // The flag limits the reward to one per showing. This comes before the automatic close, so
        // even one long frame that passes both times posts the reward ahead of the hidden report.
        if (showing->format != AdFormat::INTERSTITIAL && !showing->rewardReported && showing->elapsed >= showing->duration) {
            showing->rewardReported = true;
            Shown s = *showing;
            Post([s](SandboxAdNetwork& n) {
                TraceSdk(s.format, "reward", s.unit, s.placement);
                n.NotificationsOf(s.format).OnAdReceivedRewardEvent.Raise(s.unit, AdReward{"skip", 1}, n.InfoOf(s.format, s.unit, s.placement));
            });
        }
        // With the defaults an interstitial closes itself at 5 + 0.5 = 5.5 seconds. If
        // closableAfter is later than that, Close refuses and is tried again each frame.
        if (Settings().autoClose && showing->elapsed >= showing->duration + Settings().autoCloseAfterEnd) Close();
    }
}

void SandboxAdNetwork::LoadViews() {
    if (!initialized) return;
    const Options& o = Settings();
    for (auto& [k, view] : views) {
        if (view.loaded) continue;
        // A new entry starts EMPTY with nothing remaining, so it begins loading on its first pass.
        // With frames of 0.125 seconds a load of 0.3 goes to 0.175, 0.05 and -0.075, and is
        // decided on the third frame after it began.
        Slot& load = viewLoads[k];
        load.remaining -= engine::Time::deltaTime;
        if (load.remaining > 0) continue;
        const auto& [format, unit] = k;
        if (load.status == Status::EMPTY) {
            TraceSdk(format, "load", unit);
            load.status = Status::LOADING;
            load.remaining = o.viewLoadSeconds;
            continue;
        }
        int code = 0;
        if (!Online()) code = MediationErrorCode::NO_NETWORK;
        else if (!IsValidUnit(unit)) code = MediationErrorCode::INVALID_AD_UNIT;
        else if (!IsValidSdkKey(key)) code = MediationErrorCode::AD_LOAD_FAILED;
        else if (float fill = o.fillRate; !(fill >= 1 || engine::Random::value() < fill))
            code = MediationErrorCode::NO_FILL;
        if (!code) {
            load.status = Status::READY;
            view.loaded = true;
            TraceSdk(format, "loaded", unit);
            continue;
        }
        engine::Trace::Emit("ad_sdk", {{"format", ToString(format)},
                                       {"what", "load_failed"},
                                       {"unit", unit},
                                       {"code", code},
                                       {"error", CodeText(code)}});
        engine::Trace::Emit("ad_sdk", {{"format", ToString(format)}, {"what", "retry"}, {"delay", o.viewRetrySeconds}});
        // EMPTY also stands for waiting to retry: the remaining time holds the view back, then the
        // branch above starts a new load.
        load.status = Status::EMPTY;
        load.remaining = o.viewRetrySeconds;
    }
}

// Drops loads, views and the shown advertisement without posting reports. The user and key stay,
// but InitializeSdk has to be called again before anything can load.
void SandboxAdNetwork::OnEngineReset() {
    initialized = false;
    initializing.reset();
    slots.clear();
    views.clear();
    viewLoads.clear();
    showing.reset();
}

void SandboxAdNetwork::CreateView(AdFormat format, const std::string& unit, AdViewPosition position) {
    TraceSdk(format, "create", unit);
    // Creating the same view again finds the existing entry and moves it; its background,
    // visibility and loaded state are kept.
    View& v = views[{format, unit}];
    v.format = format;
    v.unit = unit;
    v.position = position;
    if (!IsValidUnit(unit)) engine::Log::Warning(std::string("Sandbox ad network: no ") + ToString(format) + " fills unit '" + unit + "'");
}

void SandboxAdNetwork::SetViewBackground(AdFormat format, const std::string& unit, AdColor color) {
    auto it = views.find({format, unit});
    if (it != views.end()) it->second.background = color;
}

void SandboxAdNetwork::SetViewVisible(AdFormat format, const std::string& unit, bool visible) {
    TraceSdk(format, visible ? "show" : "hide", unit);
    auto it = views.find({format, unit});
    if (it == views.end()) {
        engine::Log::Warning(std::string("Sandbox ad network: ") + ToString(format) + " unit '" + unit + "' was never created");
        return;
    }
    // Visibility does not affect loading, so a hidden view still loads and can be drawn as soon as
    // it is shown.
    it->second.visible = visible;
}

std::vector<SandboxAdNetwork::View> SandboxAdNetwork::Views() const {
    std::vector<View> out;
    // Being offline only filters the result: `loaded` stays set, so a view returns with the
    // network without a new load.
    for (const auto& [k, v] : views)
        if (v.visible && v.loaded && IsValidUnit(v.unit) && Online()) out.push_back(v);
    return out;
}

}  // namespace sdk
