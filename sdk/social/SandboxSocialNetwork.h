#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/rx/EventLoop.h"
#include "sdk/social/SandboxFixture.h"
#include "sdk/social/SocialSdk.h"

namespace sdk::social {

enum class LoginDecision { ALLOW, CANCEL, ERROR };

// A social network that runs offline: it answers from a fixture (player, friends, invitable friends
// in pages with cursors, app requests, likes) the way the real network's web interface answers,
// keeps its state (login, granted permissions, pending requests) for the run, and calls back on its
// own thread. Each request and its outcome is traced as "social" (call, result).
class SandboxSocialNetwork : public ISocialSdk {
public:
    // Decides a login prompt; called on the sandbox's thread. Default: allow.
    using LoginPrompt = std::function<LoginDecision(const std::vector<std::string>& permissions)>;

    explicit SandboxSocialNetwork(SandboxFixture fixture);
    ~SandboxSocialNetwork() override;

    void SetLoginPrompt(LoginPrompt prompt);
    void SetAppLink(std::string url);

    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    bool IsInitialized() override { return initialised.load(); }
    bool IsLoggedIn() override;
    std::optional<AccessToken> CurrentAccessToken() override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) override;
    void LogOut() override;
    void AppRequest(const std::string& message, const std::vector<std::string>& to, const std::vector<std::string>& filters,
                    const std::vector<std::string>& excludeIds, std::optional<int> maxRecipients, const std::string& data,
                    const std::string& title, ResultCallback callback) override;
    void GetAppLink(ResultCallback callback) override;
    void SetShareDialogMode(ShareDialogMode mode) override;
    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   const std::string& photoUrl, ResultCallback callback) override;
    void Query(const std::string& path, HttpMethod method, ResultCallback callback) override;

    // The ids of the app requests still pending (tests, tools).
    std::vector<std::string> PendingRequestIds();
    int Activations() const { return activations.load(); }
    // Waits until every callback posted so far has run (tests; never from a callback).
    void Drain() { loop->Drain(); }

    // The cursor the sandbox gives for the page that starts at `index`, and back (-1: not a cursor).
    static std::string CursorFor(size_t index);
    static long IndexOfCursor(const std::string& cursor);

private:
    SocialResult Answer(const std::string& path, HttpMethod method);
    void Reply(std::string call, ResultCallback callback, SocialResult result);

    std::mutex mutex;
    SandboxFixture fixture;
    LoginPrompt prompt;
    std::string appLink;
    std::optional<AccessToken> token;
    ShareDialogMode shareMode = ShareDialogMode::AUTOMATIC;
    int nextRequestId = 1;
    std::atomic<bool> initialised{false};
    std::atomic<int> activations{0};
    std::unique_ptr<rx::EventLoop> loop;
};

// The fixture shipped with the game (assets/social/sandbox.json), or the one given; nullptr (and
// a logged warning) when it cannot be read.
std::shared_ptr<SandboxSocialNetwork> MakeSandboxFromFile(const std::string& path);

}  // namespace sdk::social

namespace sdk::social {

// How the desktop social network is set up (from the command line).
struct SandboxOptions {
    std::string fixturePath;  // empty: assets/social/sandbox.json
    std::string appLink;      // the link the app was opened with
    // Decides login prompts; empty: allow.
    SandboxSocialNetwork::LoginPrompt loginPrompt;
};
void SetSandboxOptions(SandboxOptions options);

}  // namespace sdk::social
