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

std::mutex _mutex;
std::shared_ptr<ISocialSdk> _current;
SandboxOptions _options;

}  // namespace

void SetSandboxOptions(SandboxOptions options) {
    std::lock_guard lock(_mutex);
    _options = std::move(options);
}

std::shared_ptr<ISocialSdk> ISocialSdk::Current() {
    std::lock_guard lock(_mutex);
    if (_current) return _current;
    std::string path = _options.fixturePath.empty() ? engine::Assets::Path("social/sandbox.json") : _options.fixturePath;
    if (auto sandbox = MakeSandboxFromFile(path)) {
        sandbox->SetAppLink(_options.appLink);
        if (_options.loginPrompt) sandbox->SetLoginPrompt(_options.loginPrompt);
        _current = sandbox;
    } else {
        _current = std::make_shared<UnavailableSocialSdk>();
    }
    return _current;
}

void ISocialSdk::Install(std::shared_ptr<ISocialSdk> sdk) {
    std::shared_ptr<ISocialSdk> old;
    std::lock_guard lock(_mutex);
    old = std::move(_current);
    _current = std::move(sdk);
}

}  // namespace sdk::social
