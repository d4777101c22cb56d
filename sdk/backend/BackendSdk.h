#pragma once
#include <memory>
#include <string>

#include "sdk/backend/BackendApp.h"
#include "sdk/backend/PushMessaging.h"
#include "sdk/backend/RemoteConfig.h"

namespace sdk::backend {

// How the desktop stand-ins behave (from the command line).
struct DesktopBackendOptions {
    // A file path or an http:// / https:// link with a JSON object of key -> value; empty: no source.
    std::string remoteConfigSource;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // Folder of the saved service state (activated values, push token); empty: the data folder.
    std::string dataFolder;
};

// The services of the mobile backend, as one set.
struct BackendSdk {
    std::shared_ptr<IBackendApp> app;
    std::shared_ptr<IPushMessaging> messaging;
    std::shared_ptr<IRemoteConfig> remoteConfig;

    // The set in use: the desktop stand-ins (made on first use from the options) unless another was installed.
    static std::shared_ptr<BackendSdk> Current();
    // Installs a set for the rest of the run (nullptr: the desktop stand-ins again, made afresh).
    static void Install(std::shared_ptr<BackendSdk> sdk);
    static void SetDesktopOptions(DesktopBackendOptions options);
    static std::shared_ptr<BackendSdk> MakeDesktop(const DesktopBackendOptions& options);
};

}  // namespace sdk::backend
