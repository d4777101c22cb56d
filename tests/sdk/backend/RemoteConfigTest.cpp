#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <mutex>

#include "engine/app/Log.h"
#include "sdk/backend/DesktopBackend.h"
#include "sdk/backend/DesktopRemoteConfig.h"
#include "sdk/backend/RemoteConfigReply.h"
#include "sdk/backend/SourceReader.h"

namespace {

using namespace sdk::backend;
using namespace std::chrono_literals;

ConfigValue Whole(int64_t v) {
    ConfigValue c;
    c.value = v;
    return c;
}

TEST(RemoteConfigReplyTest, OnlyAnObjectOfPlainValuesIsUsable) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: usable
    } cases[] = {
        {R"({"TimeToShowAds": 40, "Name": "x", "On": true, "Rate": 0.5})", nullptr},
        {R"({})", nullptr},
        {"garbage", "not JSON"},
        {R"([1,2])", "not a JSON object"},
        {R"(40)", "not a JSON object"},
        {R"({"TimeToShowAds": null})", "is of type null"},
        {R"({"TimeToShowAds": {"v": 1}})", "is of type object"},
        {R"({"TimeToShowAds": [40]})", "is of type array"},
        {R"({"TimeToShowAds": 18446744073709551615})", "beyond 64 bits"},
    };
    for (const auto& c : cases) {
        auto reply = ParseRemoteConfigReply(c.text);
        if (!c.error) {
            EXPECT_TRUE(reply.ok()) << c.text << ": " << reply.error;
        } else {
            EXPECT_NE(reply.error.find(c.error), std::string::npos) << c.text << ": " << reply.error;
            EXPECT_TRUE(reply.values.empty()) << c.text;
        }
    }
    auto big = ParseRemoteConfigReply(R"({"TimeToShowAds": 4294967336})");
    EXPECT_EQ(big.values["TimeToShowAds"].LongValue(), 4294967336);

    std::map<std::string, ConfigValue> defaults{{"TimeToShowAds", Whole(25)}};
    EXPECT_EQ(CheckAgainstDefaults(ParseRemoteConfigReply(R"({"TimeToShowAds": 40, "Other": "x"})").values, defaults), "");
    EXPECT_NE(CheckAgainstDefaults(ParseRemoteConfigReply(R"({"TimeToShowAds": "40"})").values, defaults), "");
    EXPECT_NE(CheckAgainstDefaults(ParseRemoteConfigReply(R"({"TimeToShowAds": 40.5})").values, defaults), "");
}

class DesktopRemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("haulstrap-rc-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Source(const std::string& text) {
        auto path = dir / "source.json";
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path dir;
};

TEST_F(DesktopRemoteConfigTest, FetchedValuesAreReadOnlyOnceActivatedAndActivationOutlivesTheRun) {
    std::string source = Source(R"({"TimeToShowAds": 40})");
    {
        DesktopRemoteConfig config(source, dir.string());
        ASSERT_TRUE(config.SetDefaultsAsync({{"TimeToShowAds", Whole(25)}}).Wait(10s));
        auto fetch = config.FetchAsync(0s);
        ASSERT_TRUE(fetch.Wait(10s));
        EXPECT_EQ(fetch.Status(), TaskStatus::RanToCompletion);
        EXPECT_EQ(config.Info().LastFetchStatus, FetchStatus::Success);
        EXPECT_EQ(config.GetValue("TimeToShowAds").LongValue(), 25);
        auto activate = config.FetchAndActivateAsync();
        ASSERT_TRUE(activate.Wait(10s));
        EXPECT_TRUE(activate.Result());
        EXPECT_EQ(config.GetValue("TimeToShowAds").LongValue(), 40);
    }
    DesktopRemoteConfig next("", dir.string());
    EXPECT_EQ(next.GetValue("TimeToShowAds").LongValue(), 40);
    EXPECT_EQ(next.GetValue("Unknown").LongValue(), 0);
}

TEST_F(DesktopRemoteConfigTest, UnusableRepliesFailWithReasonErrorAndApplyNothing) {
    for (const char* text : {"not json", R"({"TimeToShowAds": "soon"})", R"({"TimeToShowAds": [1]})"}) {
        engine::LogCapture log;
        DesktopRemoteConfig config(Source(text), dir.string());
        config.SetDefaultsAsync({{"TimeToShowAds", Whole(25)}});
        auto activate = config.FetchAndActivateAsync();
        ASSERT_TRUE(activate.Wait(10s));
        EXPECT_TRUE(activate.IsFaulted()) << text;
        EXPECT_EQ(config.Info().LastFetchStatus, FetchStatus::Failure);
        EXPECT_EQ(config.Info().LastFetchFailureReason, FetchFailureReason::Error);
        EXPECT_EQ(config.GetValue("TimeToShowAds").LongValue(), 25);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nothing of it is applied")) << text;
    }
    DesktopRemoteConfig missing((dir / "nope.json").string(), dir.string());
    auto fetch = missing.FetchAsync(0s);
    ASSERT_TRUE(fetch.Wait(10s));
    EXPECT_TRUE(fetch.IsFaulted());
}

TEST_F(DesktopRemoteConfigTest, MoreThanAHandfulOfFetchesAreThrottledWithAnEndTime) {
    DesktopRemoteConfig config(Source(R"({"TimeToShowAds": 40})"), dir.string());
    for (int i = 0; i < DesktopRemoteConfig::kFetchLimit; ++i) {
        auto fetch = config.FetchAsync(0s);
        ASSERT_TRUE(fetch.Wait(10s));
        EXPECT_EQ(fetch.Status(), TaskStatus::RanToCompletion) << i;
    }
    auto before = std::chrono::system_clock::now();
    auto throttled = config.FetchAsync(0s);
    ASSERT_TRUE(throttled.Wait(10s));
    EXPECT_TRUE(throttled.IsFaulted());
    auto info = config.Info();
    EXPECT_EQ(info.LastFetchStatus, FetchStatus::Failure);
    EXPECT_EQ(info.LastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_GT(info.ThrottledEndTime, before);
    EXPECT_LE(info.ThrottledEndTime, before + DesktopRemoteConfig::kThrottleWindow + 1s);
}

// Reading what the last launch activated needs no thread: the service's thread starts with the
// first call that posts work to it, and a service that never fetched ends without one.
TEST_F(DesktopRemoteConfigTest, TheServiceThreadStartsWithTheFirstFetch) {
    {
        DesktopRemoteConfig config(Source(R"({"TimeToShowAds": 40})"), dir.string());
        config.GetValue("TimeToShowAds");
        config.Info();
        config.Drain();
        EXPECT_FALSE(config.Started());
    }
    DesktopRemoteConfig config(Source(R"({"TimeToShowAds": 40})"), dir.string());
    auto fetch = config.FetchAsync(0s);
    EXPECT_TRUE(config.Started());
    ASSERT_TRUE(fetch.Wait(10s));
    EXPECT_EQ(fetch.Status(), TaskStatus::RanToCompletion);
    config.Drain();
}

TEST_F(DesktopRemoteConfigTest, NoSourceFetchesNothingNew) {
    DesktopRemoteConfig config("", dir.string());
    config.SetDefaultsAsync({{"TimeToShowAds", Whole(25)}});
    auto activate = config.FetchAndActivateAsync();
    ASSERT_TRUE(activate.Wait(10s));
    EXPECT_EQ(activate.Status(), TaskStatus::RanToCompletion);
    EXPECT_EQ(config.GetValue("TimeToShowAds").LongValue(), 25);
}

TEST(TaskTest, ContinuationOfAFinishedTaskRunsInTheBackgroundAndSeesHowItEnded) {
    TaskCompletionSource<int> source;
    source.SetException(std::make_exception_ptr(std::runtime_error("x")));
    std::thread::id ran;
    bool faulted = false;
    auto next = source.GetTask().ContinueWith([&](const Task<int>& t) {
        ran = std::this_thread::get_id();
        faulted = t.IsFaulted();
        return 5;
    });
    ASSERT_TRUE(next.Wait(10s));
    EXPECT_NE(ran, std::this_thread::get_id());
    EXPECT_TRUE(faulted);
    EXPECT_EQ(next.Result(), 5);
    EXPECT_FALSE(source.SetResult(1));  // a task ends once

    TaskCompletionSource<Unit> pending;
    bool canceled = false;
    pending.GetTask().ContinueWith([&](const Task<Unit>& t) { canceled = t.IsCanceled(); });
    pending.SetCanceled();
    EXPECT_TRUE(canceled);  // attached before the end: runs on the finishing thread
}

TEST(SourceReaderTest, LinksInLogLinesLoseTheirQueryAndCredentials) {
    EXPECT_EQ(SourceForLog("https://user:secret@host:8080/c.json?key=abc#x"), "https://host:8080/c.json");
    EXPECT_EQ(SourceForLog("http://127.0.0.1:9/c.json"), "http://127.0.0.1:9/c.json");
    EXPECT_EQ(SourceForLog("/tmp/c.json"), "/tmp/c.json");
}

TEST(PushMessagingTest, TokenIsMadeOnceAndKeptInTheDataFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("haulstrap-push-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string first;
    {
        DesktopPushMessaging push(dir.string());
        std::mutex m;
        push.AddTokenReceived([&](const TokenReceivedEventArgs& e) {
            std::lock_guard lock(m);
            first = e.Token;
        });
        push.SetTokenRegistrationOnInitEnabled(true);
        push.Drain();
    }
    EXPECT_EQ(first.size(), 40u);
    DesktopPushMessaging again(dir.string());
    EXPECT_EQ(again.Token(), first);
    std::filesystem::remove_all(dir);
}

}  // namespace
