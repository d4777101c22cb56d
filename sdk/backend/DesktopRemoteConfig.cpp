/*
 * Moves configuration values through stages: read from the source and checked as a whole, held in
 * fetched, then activated and saved for the next launch. Fetching and activating run on one event
 * loop, so they do not overlap, while GetValue and Info answer on the caller's thread. mutex
 * guards the values and the fetch state, loopMutex the making of the loop. A failed fetch faults
 * its task and leaves the fetched and active values as they were.
 */
#include "sdk/backend/DesktopRemoteConfig.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/JsonNesting.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "sdk/backend/RemoteConfigReply.h"
#include "sdk/backend/SourceReader.h"

namespace sdk::backend {

namespace {

using Steady = std::chrono::steady_clock;

nlohmann::json ToJson(const ConfigValue& v) {
    return std::visit(
        [](auto&& x) -> nlohmann::json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
            else return x;
        },
        v.value);
}

// Fetching failed: the task faults with this error.
struct FetchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

std::string FormatDateTime(SystemTime time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

DesktopRemoteConfig::DesktopRemoteConfig(std::string source_, std::string dataFolder)
    : source(std::move(source_)), filePath((std::filesystem::path(dataFolder) / "remote_config.json").string()) {
    LoadActive();
}

DesktopRemoteConfig::~DesktopRemoteConfig() { loop.reset(); }

void DesktopRemoteConfig::Post(std::function<void()> action) {
    rx::EventLoop* target;
    {
        std::lock_guard lock(loopMutex);
        if (!loop) loop = std::make_unique<rx::EventLoop>();
        target = loop.get();
    }
    target->Post(std::move(action));
}

void DesktopRemoteConfig::Drain() {
    rx::EventLoop* target;
    {
        std::lock_guard lock(loopMutex);
        target = loop.get();
    }
    // Waiting with loopMutex held would block a queued action that itself calls Post.
    if (target) target->Drain();
}

bool DesktopRemoteConfig::Started() {
    std::lock_guard lock(loopMutex);
    return loop != nullptr;
}

void DesktopRemoteConfig::LoadActive() {
    std::string text, error;
    bool missing = false;
    RemoteConfigReply stored;
    nlohmann::json j;
    if (!engine::SafeFile::Read(filePath, engine::SafeFile::SAVED_CONFIG_CAP, text, error, engine::SafeFile::Links::NO_FOLLOW, &missing)) {
        if (missing) return;
        stored.error = error;
    } else if (!engine::ParseJson(text, j, error)) {
        stored.error = "it is " + error;
    } else if (j.is_object() && j.contains("active")) {
        // Saved values go through the parser used for fetched replies, so both obey the same
        // rules. They are not compared with the defaults, which are not set yet.
        stored = ParseRemoteConfigReply(j["active"].dump());
    } else {
        stored.error = "it is not a saved set of values";
    }
    if (!stored.ok()) {
        engine::Log::Warning("Remote configuration: the saved values in " + filePath + " cannot be read (" + stored.error +
                             "); starting from the defaults");
        return;
    }
    active = std::move(stored.values);
}

// The caller must hold mutex, as FetchAndActivateAsync does: active is read here without locking,
// and one thread cannot lock a std::mutex twice. A single value is written as
// {"active":{"speed":3}}; where it came from is not kept.
void DesktopRemoteConfig::SaveActive() {
    if (engine::Application::savingOff) return;  // activated for this run only
    nlohmann::json values = nlohmann::json::object();
    for (auto& [k, v] : active) values[k] = ToJson(v);
    nlohmann::json file = {{"active", values}};
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(filePath).parent_path(), ec);
    std::string error;
    if (!engine::SafeFile::Write(filePath, file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), error))
        engine::Log::Warning("Remote configuration: the activated values could not be saved to " + filePath + ": " + error);
}

Task<Unit> DesktopRemoteConfig::SetDefaultsAsync(const std::map<std::string, ConfigValue>& values) {
    {
        std::lock_guard lock(mutex);
        // Replaces the earlier defaults as a whole and takes effect before the task completes.
        defaults = values;
        for (auto& [k, v] : defaults) v.Source = ValueSource::DefaultValue;
    }
    TaskCompletionSource<Unit> done;
    Post([done]() mutable { done.SetResult(Unit{}); });
    return done.GetTask();
}

bool DesktopRemoteConfig::Fetch(std::chrono::seconds cacheExpiration, std::string& failure) {
    auto now = Steady::now();
    {
        std::lock_guard lock(mutex);
        // Zero expiration forces a read. The cache is the set not yet activated, since activation
        // empties fetched.
        if (fetched && cacheExpiration.count() > 0 && now - fetchedAt < cacheExpiration) return true;
        while (!recentFetches.empty() && now - recentFetches.front() >= kThrottleWindow) recentFetches.pop_front();
        // With starts at 0, 10, 20, 30 and 40 s, a try at 50 s finds five and is refused until 0 +
        // 60 - 50 = 10 s from now; at 60 s the first has left the window and the try goes ahead.
        if (static_cast<int>(recentFetches.size()) >= kFetchLimit) {
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Throttled;
            info.ThrottledEndTime = std::chrono::system_clock::now() +
                                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                        recentFetches.front() + kThrottleWindow - now);
            failure = "fetching is throttled";
            return false;
        }
        // Noted before reading, so a failed read counts towards the limit, while cached and
        // refused tries do not.
        recentFetches.push_back(now);
        info.LastFetchStatus = FetchStatus::Pending;
    }
    std::map<std::string, ConfigValue> values;
    // No source means a successful empty set; activating it leaves the defaults to answer.
    if (!source.empty()) {
        std::string text, error;
        RemoteConfigReply reply;
        // Read without the mutex, so a slow link does not hold up GetValue.
        if (!ReadSource(source, text, error)) {
            failure = SourceForLog(source) + " could not be read: " + error;
        } else {
            reply = ParseRemoteConfigReply(text);
            if (reply.ok()) {
                std::lock_guard lock(mutex);
                reply.error = CheckAgainstDefaults(reply.values, defaults);
            }
            if (!reply.ok()) failure = "the reply of " + SourceForLog(source) + " is not usable: " + reply.error + "; nothing of it is applied";
        }
        if (!failure.empty()) {
            engine::Log::Warning("Remote configuration: " + failure);
            std::lock_guard lock(mutex);
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Error;
            return false;
        }
        values = std::move(reply.values);
    }
    std::lock_guard lock(mutex);
    fetched = std::move(values);
    fetchedAt = Steady::now();
    info.LastFetchStatus = FetchStatus::Success;
    info.FetchTime = std::chrono::system_clock::now();
    return true;
}

Task<Unit> DesktopRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    TaskCompletionSource<Unit> done;
    {
        std::lock_guard lock(mutex);
        // Set before posting, so Info can show pending before the loop reaches this fetch.
        info.LastFetchStatus = FetchStatus::Pending;
    }
    Post([this, done, cacheExpiration]() mutable {
        std::string failure;
        if (Fetch(cacheExpiration, failure)) done.SetResult(Unit{});
        else done.SetException(std::make_exception_ptr(FetchError(failure)));
    });
    return done.GetTask();
}

Task<bool> DesktopRemoteConfig::FetchAndActivateAsync() {
    TaskCompletionSource<bool> done;
    Post([this, done]() mutable {
        std::string failure;
        if (!Fetch(std::chrono::duration_cast<std::chrono::seconds>(kDefaultCacheExpiration), failure)) {
            done.SetException(std::make_exception_ptr(FetchError(failure)));
            return;
        }
        bool changed;
        size_t count;
        {
            std::lock_guard lock(mutex);
            // fetched holds a set here: a successful Fetch leaves one, and it is emptied nowhere
            // but in this action, on the same loop. The comparison looks at values and ignores
            // Source, so an identical reply gives false and skips the save.
            changed = *fetched != active;
            count = fetched->size();
            active = std::move(*fetched);
            // A moved-from optional still counts as filled; without the reset the next Fetch
            // within 12 hours would take that leftover as fresh.
            fetched.reset();
            if (changed) SaveActive();
        }
        engine::Log::Info("Remote configuration: " + std::to_string(count) + " fetched value(s) activated");
        // Completed after the lock is released, so code continuing from the task can call
        // GetValue, which takes the mutex.
        done.SetResult(changed);
    });
    return done.GetTask();
}

// An active value wins over a default: active 3 and default 1 give 3. A key in neither gives an
// empty value with source StaticValue.
ConfigValue DesktopRemoteConfig::GetValue(const std::string& key) {
    std::lock_guard lock(mutex);
    if (auto a = active.find(key); a != active.end()) return a->second;
    if (auto d = defaults.find(key); d != defaults.end()) return d->second;
    return ConfigValue{};
}

ConfigInfo DesktopRemoteConfig::Info() {
    std::lock_guard lock(mutex);
    return info;
}

}  // namespace sdk::backend
