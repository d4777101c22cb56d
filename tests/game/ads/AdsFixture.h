/*
 * Installs fake mediation and attribution SDKs plus fixed ad settings, then lets Boot build a
 * scene from JSON strings and fetch the facade and its controller from it. What the code under
 * test traces is parsed and collected in one vector, which Events and the helpers built on it
 * filter by name. The fakes and settings must be in place before Boot, since the controller uses
 * them as soon as the scene starts.
 */
#pragma once
// A facade and its mediation controller built from scene data on top of the scriptable fake SDKs.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/MaxMediationController.h"
#include "sdk/attribution/FakeAttributionSdk.h"
#include "sdk/mediation/FakeMediationSdk.h"
#include "support/EngineTest.h"

using Corvane::Sdk::Services::Ads::AdManager;
using sdk::AdFormat;

class AdsFixture : public EngineTest {
protected:
    static constexpr const char* INTER_UNIT = "0123456789abcdef";
    static constexpr const char* REWARD_UNIT = "fedcba9876543210";
    static constexpr const char* BANNER_UNIT = "00112233445566aa";

    void SetUp() override {
        EngineTest::SetUp();
        mediation = std::make_shared<sdk::FakeMediationSdk>();
        sdk::MediationSdk::Install(mediation);
        attribution = std::make_shared<sdk::FakeAttributionSdk>();
        sdk::AttributionSdk::Install(attribution);
        AdsSettings s;
        s.sdkKey = "test-sdk-key";
        s.interstitialAdUnitId = INTER_UNIT;
        s.rewardedAdUnitId = REWARD_UNIT;
        s.rewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
        s.bannerAdUnitId = BANNER_UNIT;
        AdsSettings::Use(s);
        engine::Trace::SetListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The installed SDKs and settings are global, so they are reset for the tests that follow,
        // after the base teardown has run.
        sdk::MediationSdk::Install(nullptr);
        sdk::AttributionSdk::Install(nullptr);
        AdsSettings::Use(std::nullopt);
    }

    static std::string AdsObject(const std::string& id, int flags) {
        // Both refs name the object's own id, so the facade and the controller on it find each
        // other. With flags 7 the controller entry ends in "TypeAdsUse": 7.
        return R"({"id": ")" + id + R"(", "name": "AdManager", "components": [
            {"type": "AdManager", "MaxMediation": {"ref": ")" + id + R"("}},
            {"type": "MaxMediationController", "adsManager": {"ref": ")" + id + R"("}, "TypeAdsUse": )" +
               std::to_string(flags) + "}]}";
    }

    // Builds scene 0 with one facade and its controller; `initialized` also reports the SDK ready.
    void Boot(int flags, bool initialized = true) {
        // The order in build.json gives the scene numbers: ads.json is 0 and later.json is 1. The
        // second scene has a facade of its own under another id.
        UseAssets({{"scenes/build.json", R"({"scenes": ["ads.json", "later.json"]})"},
                   {"scenes/ads.json", R"({"objects": [)" + AdsObject("ads", flags) + "]}"},
                   {"scenes/later.json", R"({"objects": [)" + AdsObject("ads2", flags) + "]}"}});
        ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));
        ads = AdManager::Instance();
        ASSERT_NE(ads, nullptr);
        controller = ads->MaxMediation.Get();
        ASSERT_NE(controller, nullptr);
        if (initialized) mediation->RaiseInitialized();
        // Reporting the SDK ready makes the controller prepare the flagged formats; those calls
        // are dropped so that a test counts what it causes itself.
        mediation->ClearCalls();
    }

    std::vector<nlohmann::json> Events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (auto& e : trace)
            if (e["event"] == event) out.push_back(e);
        return out;
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        for (auto& e : Events("analytics")) out.push_back(e["name"]);
        return out;
    }
    std::vector<float> RetryDelays(AdFormat format) const {
        std::vector<float> out;
        // Keeps the order of the failures, so two failed loads in a row give {2, 4}; retries of
        // other formats are left out.
        for (auto& e : Events("ad_sdk"))
            if (e["what"] == "retry" && e["format"] == sdk::ToString(format)) out.push_back(e["delay"]);
        return out;
    }

    std::shared_ptr<sdk::FakeMediationSdk> mediation;
    std::shared_ptr<sdk::FakeAttributionSdk> attribution;
    AdManager* ads = nullptr;
    MaxMediationController* controller = nullptr;
    std::vector<nlohmann::json> trace;
};
