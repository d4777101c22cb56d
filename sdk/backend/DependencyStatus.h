#pragma once

namespace sdk::backend {

// Outcome of the mobile-backend SDK's dependency check; 0 means everything is available.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

const char* DependencyStatusName(DependencyStatus status);
// The status named `name` (as DependencyStatusName writes it, or its number); false if none is.
bool ParseDependencyStatus(const char* name, DependencyStatus& out);

}  // namespace sdk::backend
