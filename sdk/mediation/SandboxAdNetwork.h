#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "sdk/mediation/MediationSdk.h"

namespace sdk {

// The desktop ad network: a mediation SDK that works offline. A load completes after a short
// latency of game time drawn from the game's seeded generator, filled with probability `fillRate`;
// with no network every load fails with NO_NETWORK, and a unit identifier that is not 16
// hexadecimal digits (such as a placeholder text) never fills. A shown full-screen advertisement
// is a test advertisement with a countdown: an interstitial may be closed after a few seconds, a
// rewarded one reports its reward when it has played to the end and gives none when closed
// earlier. Drawing is left to the game's presentation, which reads `Showing()` and `Views()` and
// passes the viewer's presses to Close() and Click(). Notifications are posted to the engine's
// main-thread queue, so they arrive at the start of the next frame.
//
// Every request and report is written to the trace as "ad_sdk" (format, what, ...). The SDK key is
// checked but never written anywhere.
class SandboxAdNetwork : public MediationSdk, public engine::EngineSystem,
                         public std::enable_shared_from_this<SandboxAdNetwork> {
public:
    struct Options {
        float fillRate = 1;       // --ads-fill
        bool autoClose = true;    // close a finished advertisement without a press (unattended runs)
        float minLoadSeconds = 0.3f;
        float maxLoadSeconds = 2.0f;
        float initializeSeconds = 0.1f;
        float interstitialSeconds = 5;
        float interstitialClosableAfter = 3;
        float rewardedSeconds = 5;
        float rewardedClosableAfter = 1;
        float autoCloseAfterEnd = 0.5f;
        float viewLoadSeconds = 0.3f;  // a banner's load (fixed: it draws nothing from the generator)
        float viewRetrySeconds = 10;   // a banner that failed to load tries again after this
    };
    // Read whenever a network makes a decision (set from the command line before the game runs).
    static Options& Settings();

    // The sandbox in use, or nullptr when another SDK is installed.
    static std::shared_ptr<SandboxAdNetwork> Active();

    SandboxAdNetwork();
    ~SandboxAdNetwork() override;

    void SetUserId(const std::string& userId) override { user = userId; }
    void SetSdkKey(const std::string& sdkKey) override { key = sdkKey; }
    void InitializeSdk() override;
    bool IsInitialized() const { return initialized; }

    // The full-screen advertisement on the screen.
    struct Shown {
        AdFormat format = AdFormat::INTERSTITIAL;
        std::string unit;
        std::string placement;
        double elapsed = 0;    // seconds on the screen
        float duration = 0;    // length of the advertisement
        float closableAfter = 0;
        bool rewardReported = false;
    };
    const std::optional<Shown>& Showing() const { return showing; }
    bool CanClose() const;
    // The viewer closes the advertisement; false when it cannot be closed yet (or none is shown).
    bool Close();
    // The viewer presses the advertisement itself.
    void Click();

    struct View {
        AdFormat format = AdFormat::BANNER;
        std::string unit;
        AdViewPosition position = AdViewPosition::BOTTOM_CENTER;
        AdColor background;
        bool visible = false;
        bool loaded = false;  // filled: only a loaded view is drawn
    };
    // The views to draw: shown, loaded, with a valid unit, while online. A view loads as soon as
    // it is created (once the SDK has started), filled like the full-screen formats (`fillRate`,
    // no network); a failed load is traced and tried again after `viewRetrySeconds`.
    std::vector<View> Views() const;

    // 16 hexadecimal digits.
    static bool IsValidUnit(const std::string& unit);
    // 86 letters, digits, '-' or '_'.
    static bool IsValidSdkKey(const std::string& key);

    // EngineSystem: time passes at the end of every frame.
    int Order() const override { return 250; }
    void OnFrameEnd() override;
    void OnEngineReset() override;

protected:
    void Load(AdFormat format, const std::string& unit) override;
    bool IsReady(AdFormat format, const std::string& unit) override;
    void Show(AdFormat format, const std::string& unit, const std::string& placement) override;
    void CreateView(AdFormat format, const std::string& unit, AdViewPosition position) override;
    void SetViewBackground(AdFormat format, const std::string& unit, AdColor color) override;
    void SetViewVisible(AdFormat format, const std::string& unit, bool visible) override;

private:
    enum class Status { EMPTY, LOADING, READY };
    struct Slot {
        Status status = Status::EMPTY;
        double remaining = 0;
    };
    using Key = std::pair<AdFormat, std::string>;
    void FinishLoad(const Key& key);
    void Post(std::function<void(SandboxAdNetwork&)> report);
    AdInfo InfoOf(AdFormat format, const std::string& unit, const std::string& placement) const;

    std::string user, key;
    bool initialized = false;
    std::optional<double> initializing;
    std::map<Key, Slot> slots;
    std::map<Key, View> views;
    std::map<Key, Slot> viewLoads;
    void LoadViews();
    std::optional<Shown> showing;
    bool joined = false;
};

}  // namespace sdk
