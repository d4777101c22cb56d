#include "sdk/social/SocialSdk.h"

#include <mutex>

#include "engine/app/Trace.h"
#include "engine/data/Assets.h"
#include "sdk/rx/EventLoop.h"
#include "sdk/social/SandboxSocialNetwork.h"

namespace sdk::social {

namespace {

// Stands in when the sandbox has no usable fixture: it never finishes initialising and every
// request fails, on its own thread, with one clear error.
class UnavailableSocialSdk : public ISocialSdk {
public:
    // The completion callback is dropped, so code that waits for it before logging in does not go
    // on.
    void Init(std::function<void()>) override { engine::Trace::Emit("social", {{"call", "init"}, {"result", kError}}); }
    void ActivateApp() override {}
    bool IsInitialized() override { return false; }
    bool IsLoggedIn() override { return false; }
    std::optional<AccessToken> CurrentAccessToken() override { return std::nullopt; }
    void LogInWithReadPermissions(const std::vector<std::string>&, ResultCallback callback) override { Fail("login", callback); }
    void LogOut() override {}
    void AppRequest(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&,
                    const std::vector<std::string>&, std::optional<int>, const std::string&, const std::string&,
                    ResultCallback callback) override {
        Fail("app_request", callback);
    }
    void GetAppLink(ResultCallback callback) override { Fail("app_link", callback); }
    void SetShareDialogMode(ShareDialogMode) override {}
    void ShareLink(const std::string&, const std::string&, const std::string&, const std::string&, ResultCallback callback) override {
        Fail("share_link", callback);
    }
    void Query(const std::string& path, HttpMethod, ResultCallback callback) override { Fail("query " + path, callback); }

private:
    static constexpr const char* kError = "error: The social network is not available";
    // The job holds copies of the call name and callback, so it needs nothing from the caller's
    // stack. The traced text carries the "error: " prefix, the result's Error does not.
    void Fail(std::string call, ResultCallback callback) {
        loop.Post([call, callback] {
            engine::Trace::Emit("social", {{"call", call}, {"result", kError}});
            SocialResult r;
            r.Error = "The social network is not available";
            if (callback) callback(r);
        });
    }
    rx::EventLoop loop;
};

// Made on first use, so it goes before the log and the trace at exit (its thread still writes to them).
struct Installed {
    std::mutex mutex;
    std::shared_ptr<ISocialSdk> current;
    SandboxOptions options;
};
Installed& State() {
    static Installed state;
    return state;
}

}  // namespace

void SetSandboxOptions(SandboxOptions options) {
    Installed& state = State();
    std::lock_guard lock(state.mutex);
    state.options = std::move(options);
}

std::shared_ptr<ISocialSdk> ISocialSdk::Current() {
    Installed& state = State();
    std::lock_guard lock(state.mutex);
    if (state.current) return state.current;
    const SandboxOptions& o = state.options;
    std::string path = o.fixturePath.empty() ? engine::Assets::Path("social/sandbox.json") : o.fixturePath;
    if (auto sandbox = MakeSandboxFromFile(path)) {
        sandbox->SetAppLink(o.appLink);
        if (o.loginPrompt) sandbox->SetLoginPrompt(o.loginPrompt);
        state.current = sandbox;
    } else {
        state.current = std::make_shared<UnavailableSocialSdk>();
    }
    return state.current;
}

void ISocialSdk::Install(std::shared_ptr<ISocialSdk> sdk) {
    Installed& state = State();
    // Declared before the lock, so it is destroyed after the mutex is released. If this was the
    // last reference, the old SDK shuts down without blocking others who call Current.
    std::shared_ptr<ISocialSdk> old;
    std::lock_guard lock(state.mutex);
    old = std::move(state.current);
    state.current = std::move(sdk);
}

}  // namespace sdk::social
