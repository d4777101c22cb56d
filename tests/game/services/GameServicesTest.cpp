/*
 * Tests how GameServices starts and how a remote value reaches the game manager. Starting the
 * component registers for push messages, begins the dependency check, and starts the social
 * manager and the attribution SDK. The fakes finish the check and the fetch only when a test tells
 * them to, so each stage can be examined by itself. A successful check sets the defaults and
 * starts a fetch; a completed fetch hands TimeToShowAds to the game manager on a following frame.
 * Other cases cover failed checks, a second copy and a component destroyed in between.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "game/services/ServicesSettings.h"
#include "game/core/SceneNumbers.h"
#include "game/ads/AdsSettings.h"

namespace {

using sdk::backend::ConfigValue;
using sdk::backend::DependencyStatus;
using sdk::backend::FetchFailureReason;
using sdk::backend::FetchStatus;

class GameServicesTest : public ServicesFixture {
protected:
    // Scripts the value that the remote config holds as active. It must be set before
    // CompleteFetch, since the value written to the game manager is taken from there.
    void ActiveValue(int64_t v) {
        ConfigValue value;
        value.value = v;
        backend.remoteConfig->active["TimeToShowAds"] = value;
    }
};

// The log lines of a successful check, in order. They are compared as a whole list, so one extra
// line fails the test.
const std::vector<std::string> kSetUpLines = {"<color=green>Firebase Inited Successfully!</color>", "Remote config ready!",
                                              "Fetching data..."};

TEST_F(GameServicesTest, SuccessfulCheckSetsUpThenACompletedFetchWritesTheActiveValueAndActivatesOnce) {
    GameServices* services = StartServices();
    EXPECT_TRUE(backend.messaging->registrationEnabled);
    EXPECT_FALSE(services->FirebaseInited());
    // The game manager starts at 25, the same number as the remote default. Setting 7 first makes
    // the later write of 25 visible.
    gm->TimeToShowAds = 7;
    log.Clear();

    backend.app->CompleteCheck(DependencyStatus::Available);
    EXPECT_EQ(LogTexts(), kSetUpLines);
    EXPECT_TRUE(services->FirebaseInited());
    EXPECT_NE(services->FirebaseApp(), nullptr);
    ASSERT_EQ(backend.remoteConfig->defaults.count("TimeToShowAds"), 1u);
    EXPECT_EQ(backend.remoteConfig->defaults["TimeToShowAds"].LongValue(), 25);
    EXPECT_EQ(backend.remoteConfig->fetches, std::vector<std::chrono::seconds>{std::chrono::seconds(0)});

    // The fetch info is filled in before the fetch completes, because the completion handler
    // reports from it.
    backend.remoteConfig->info.LastFetchStatus = FetchStatus::Success;
    backend.remoteConfig->info.FetchTime = std::chrono::system_clock::from_time_t(1766527200);
    backend.remoteConfig->CompleteFetch();
    auto lines = LogTexts();
    // The log was not cleared after the check, so its three lines come first and those of the
    // fetch are at 3 and 4.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Fetch completed successfully!");
    EXPECT_EQ(lines[4], "Remote data loaded and ready (last fetch time 2025-12-23 22:00:00 UTC).");
    EXPECT_EQ(backend.remoteConfig->fetchAndActivateCalls, 1);

    // The value reaches the game manager on the main thread, at the next frame.
    EXPECT_EQ(gm->TimeToShowAds, 7);
    Frames(1);
    EXPECT_EQ(gm->TimeToShowAds, 25);
    auto written = Events("remote_config");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["key"], "TimeToShowAds");
    EXPECT_EQ(written[0]["value"], 25);

    // A token is picked up because the check succeeded; after a failed check the list of token
    // listeners is empty.
    backend.messaging->DeliverToken("token-1");
    EXPECT_EQ(services->FirebaseMesssageToken(), "token-1");
}

TEST_F(GameServicesTest, EveryFetchOutcomeIsFollowedByWhatTheServiceReports) {
    // The first expected line comes from how the fetch task ended, the second from the status and
    // reason that the service reports. The two are independent: in the third row the task
    // completed while the status is Failure, and the value is still written. With status Failure
    // and reason Invalid there is no second line.
    struct Case {
        const char* name;
        int outcome;  // 0 completed, 1 faulted, 2 canceled
        FetchStatus status;
        FetchFailureReason reason;
        std::vector<std::string> lines;
        bool writes;
    } cases[] = {
        {"faulted, then throttled", 1, FetchStatus::Failure, FetchFailureReason::Throttled,
         {"Fetch encountered an error.", "Fetch throttled until 2025-12-23 22:10:00 UTC"}, false},
        {"faulted, then failed for an error", 1, FetchStatus::Failure, FetchFailureReason::Error,
         {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
        {"completed, reason invalid adds nothing", 0, FetchStatus::Failure, FetchFailureReason::Invalid,
         {"Fetch completed successfully!"}, true},
        {"canceled, still pending", 2, FetchStatus::Pending, FetchFailureReason::Invalid,
         {"Fetch canceled.", "Latest Fetch call still pending."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a first start, so the engine and the backend are replaced. The order
        // matters: the new backend has to be installed before StartServices, or the component
        // would start on the previous row's fake.
        engine::Engine::Get().Reset();
        engine::SceneManager::Get().LoadNow(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single);
        backend = {};
        sdk::backend::BackendSdk::Install(backend.Sdk());
        StartServices();
        backend.app->CompleteCheck(DependencyStatus::Available);
        // 40 differs from both the default 25 and the preset 7, so the final number shows where it
        // came from.
        ActiveValue(40);
        gm->TimeToShowAds = 7;
        backend.remoteConfig->info.LastFetchStatus = c.status;
        backend.remoteConfig->info.LastFetchFailureReason = c.reason;
        backend.remoteConfig->info.ThrottledEndTime = std::chrono::system_clock::from_time_t(1766527800);
        log.Clear();
        if (c.outcome == 0) backend.remoteConfig->CompleteFetch();
        if (c.outcome == 1) backend.remoteConfig->FaultFetch();
        if (c.outcome == 2) backend.remoteConfig->CancelFetch();
        Frames(1);
        EXPECT_EQ(LogTexts(), c.lines);
        EXPECT_EQ(gm->TimeToShowAds, c.writes ? 40 : 7);
        // No row reports Success, and activation happens only for that status, so the count stays
        // at zero even where the value was written.
        EXPECT_EQ(backend.remoteConfig->fetchAndActivateCalls, 0);
    }
}

TEST_F(GameServicesTest, RemoteValueIsStoredAsItsLow32Bits) {
    // Only the low 32 bits survive, read as a signed number: 2^32 + 40 leaves 40, 0xFFFFFFFF
    // becomes -1, -(2^40) - 3 leaves -3, and INT64_MAX has all its low bits set and becomes -1.
    struct Case {
        int64_t remote;
        int stored;
    } cases[] = {{40, 40}, {(int64_t{1} << 32) + 40, 40}, {0xFFFFFFFFLL, -1}, {-(int64_t{1} << 40) - 3, -3}, {INT64_MAX, -1}};
    StartServices();
    backend.app->CompleteCheck(DependencyStatus::Available);
    for (const auto& c : cases) {
        ActiveValue(c.remote);
        backend.remoteConfig->CompleteFetch();
        Frames(1);
        EXPECT_EQ(gm->TimeToShowAds, c.stored) << c.remote;
        // A fetch completes once, so the next row needs a new one; the first row uses the fetch
        // started by the successful check.
        GameServices::Instance()->FetchFireBase();
    }
}

TEST_F(GameServicesTest, FailedDependencyCheckLeavesTheBackendOffButSocialAndAttributionStart) {
    // The attribution SDK comes last in the launch step: after the push registration, the
    // dependency check and the social manager's first initialisation.
    bool registered = false, checking = false, socialInited = false;
    // The hook has to be in place before StartServices, since the calls come during the launch. It
    // takes its snapshot at the first attribution call and ignores the later ones, so the three
    // flags show what had already happened by then.
    attribution->onCall = [&](const std::string& call) {
        if (call != "SetIsDebug:false") return;
        registered = backend.messaging->registrationEnabled;
        checking = backend.app->checks == 1;
        socialInited = social->initCalls == 1;
    };
    GameServices* services = StartServices();
    EXPECT_TRUE(registered);
    EXPECT_TRUE(checking);
    EXPECT_TRUE(socialInited);
    // The social manager and the attribution SDK started at once, before the check answered.
    ASSERT_NE(services->fbManager, nullptr);
    EXPECT_EQ(social->initCalls, 1);
    std::vector<std::string> calls = {"SetIsDebug:false", "InitSDK::no-receiver", "StartSDK"};
    EXPECT_EQ(attribution->calls, calls);
    // The developer key is the build's own, from the ad settings.
    EXPECT_EQ(attribution->devKey, AdsSettings::Get().attributionDevKey);
    EXPECT_EQ(attribution->devKey.size(), 22u);

    backend.app->CompleteCheck(DependencyStatus::UnavailableMissing);
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_FALSE(services->FirebaseInited());
    EXPECT_EQ(services->FirebaseApp(), nullptr);
    EXPECT_TRUE(backend.remoteConfig->fetches.empty());
    EXPECT_EQ(backend.remoteConfig->setDefaultsCalls, 0);
    // 25 is the game manager's own starting value: without a fetch nothing is written over it.
    EXPECT_EQ(gm->TimeToShowAds, 25);
    EXPECT_EQ(backend.messaging->tokens.Count(), 0u);
    // No key reaches the log or the trace.
    for (auto& e : log.Entries()) EXPECT_EQ(e.text.find(attribution->devKey), std::string::npos) << e.text;
    for (auto& t : trace) EXPECT_EQ(t.dump().find(attribution->devKey), std::string::npos) << t.dump();
}

TEST_F(GameServicesTest, SecondCopyAfterStartUpRemovesItselfAndMakesNoSecondSocialManager) {
    GameServices* first = StartServices();
    // The copy must arrive after start-up has finished, so the test stops here if it has not.
    ASSERT_TRUE(gm->GameInited);
    EXPECT_EQ(GameServices::Instance(), first);

    // A Ref compares equal to null once its object is destroyed, which a plain pointer could not
    // show. The two frames below let the copy start and its removal take effect.
    engine::Ref<engine::GameObject> copy(engine::GameObject::Create("GameServices (copy)"));
    copy->AddComponent<GameServices>();
    Frames(2);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(GameServices::Instance(), first);
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(backend.app->checks, 1);
    EXPECT_EQ(attribution->calls.size(), 3u) << "the attribution SDK is started once";
}

TEST_F(GameServicesTest, FetchBeforeTheCheckSucceededStillStartsAFetch) {
    GameServices* services = StartServices();
    services->FetchFireBase();
    // The check is never answered in this test, so the single fetch can only come from the direct
    // call, which does not wait for the backend to be ready.
    EXPECT_EQ(backend.remoteConfig->fetches.size(), 1u);
    EXPECT_FALSE(services->FirebaseInited());
}

TEST_F(GameServicesTest, ValueArrivingAfterTheComponentIsGoneTouchesNothing) {
    GameServices* services = StartServices();
    backend.app->CompleteCheck(DependencyStatus::Available);
    ActiveValue(40);
    // The fetch is already under way from the successful check. The frame lets the destruction
    // take effect, so the completion arrives when the component no longer exists.
    engine::Object::Destroy(&services->gameObject());
    Frames(1);
    backend.remoteConfig->CompleteFetch();
    Frames(1);
    // 40 was waiting as the active value, so 25 and the empty trace show that neither the write
    // nor its event took place.
    EXPECT_EQ(gm->TimeToShowAds, 25);
    EXPECT_TRUE(Events("remote_config").empty());
}

}  // namespace
