#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/social/SocialResult.h"

namespace sdk::social {

enum class HttpMethod { GET, POST, DELETE };
enum class ShareDialogMode { AUTOMATIC, NATIVE, WEB, FEED };

using ResultCallback = std::function<void(const SocialResult&)>;

// The social-network SDK. Every callback comes on the SDK's own callback thread, never on the
// caller's stack.
class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsInitialized() = 0;
    virtual bool IsLoggedIn() = 0;
    virtual std::optional<AccessToken> CurrentAccessToken() = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) = 0;
    virtual void LogOut() = 0;
    virtual void AppRequest(const std::string& message, const std::vector<std::string>& to,
                            const std::vector<std::string>& filters, const std::vector<std::string>& excludeIds,
                            std::optional<int> maxRecipients, const std::string& data, const std::string& title,
                            ResultCallback callback) = 0;
    virtual void GetAppLink(ResultCallback callback) = 0;
    virtual void SetShareDialogMode(ShareDialogMode mode) = 0;
    virtual void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                           const std::string& photoUrl, ResultCallback callback) = 0;
    // A query of the network's web interface: `path` with its parameters, GET or DELETE; no form data.
    virtual void Query(const std::string& path, HttpMethod method, ResultCallback callback) = 0;

    // The SDK in use: the sandbox network (from the configured fixture) unless another was installed.
    static std::shared_ptr<ISocialSdk> Current();
    static void Install(std::shared_ptr<ISocialSdk> sdk);
};

}  // namespace sdk::social
