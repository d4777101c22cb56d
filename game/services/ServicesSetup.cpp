/*
 * Translates the run options into the option structs of the backend and the social sandbox and
 * hands each over whole. The login choice becomes a callback: a fixed answer, the window dialog,
 * or none.
 */
#include "game/services/ServicesSetup.h"

#include "game/services/SocialLoginDialog.h"
#include "sdk/backend/BackendSdk.h"
#include "sdk/social/SandboxSocialNetwork.h"

void ConfigureServices(const ServicesOptions& options) {
    sdk::backend::DesktopBackendOptions backend;
    backend.remoteConfigSource = options.remoteConfigSource;
    if (!options.backendStatus.empty()) sdk::backend::ParseDependencyStatus(options.backendStatus.c_str(), backend.dependencyStatus);
    sdk::backend::BackendSdk::SetDesktopOptions(backend);

    sdk::social::SandboxOptions social;
    social.fixturePath = options.socialFixture;
    social.appLink = options.appLink;
    using sdk::social::LoginDecision;
    // "allow", any unlisted text and an empty choice in a headless run keep the loginPrompt that
    // SandboxOptions starts with.
    if (options.socialLogin == "cancel") social.loginPrompt = [](const auto&) { return LoginDecision::CANCEL; };
    else if (options.socialLogin == "error") social.loginPrompt = [](const auto&) { return LoginDecision::ERROR; };
    else if (options.socialLogin.empty() && !options.headless) social.loginPrompt = AskLoginInWindow;
    sdk::social::SetSandboxOptions(social);
}
