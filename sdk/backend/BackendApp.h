#pragma once
#include <string>

#include "sdk/backend/DependencyStatus.h"
#include "sdk/backend/Task.h"

namespace sdk::backend {

// The backend's application instance (owned by the SDK, lives for the process).
struct AppInstance {
    std::string Name;
};

// The mobile-backend SDK's entry point.
class IBackendApp {
public:
    virtual ~IBackendApp() = default;
    // Checks, and where it can fixes, what the SDK needs on the device.
    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual const AppInstance* DefaultInstance() = 0;
};

}  // namespace sdk::backend
