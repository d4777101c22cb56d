/*
 * Translates a dependency status to its name and back through one table indexed by the enum's
 * number, so the table must keep the enum's order.
 */
#include "sdk/backend/DependencyStatus.h"

#include <string>

namespace sdk::backend {

namespace {
constexpr const char* kNames[] = {"Available",           "UnavailableDisabled",       "UnavailableInvalid",
                                  "UnavailableMissing",  "UnavailablePermission",     "UnavailableUpdaterequired",
                                  "UnavailableUpdating", "UnavailableOther"};
}

const char* DependencyStatusName(DependencyStatus status) {
    int i = static_cast<int>(status);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "UnavailableOther";
}

bool ParseDependencyStatus(const char* name, DependencyStatus& out) {
    // Null becomes an empty text, which matches nothing and leaves out unchanged.
    // "UnavailableMissing" and "3" both give the fourth status.
    std::string text = name ? name : "";
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
        if (text == kNames[i] || text == std::to_string(i)) {
            out = static_cast<DependencyStatus>(i);
            return true;
        }
    }
    return false;
}

}  // namespace sdk::backend
