/*
 * Keeps the process's one bridge behind a lock; while the slot is null, at the start or after
 * Install(nullptr), the next call to Current fills it with a desktop bridge.
 */
#include "sdk/android/AndroidBridge.h"

#include <mutex>

#include "sdk/android/DesktopAndroidBridge.h"

namespace sdk {

namespace {
std::mutex _bridgeLock;
std::shared_ptr<AndroidBridge> _bridge;
}  // namespace

std::shared_ptr<AndroidBridge> AndroidBridge::Current() {
    std::lock_guard lock(_bridgeLock);
    if (!_bridge) _bridge = std::make_shared<DesktopAndroidBridge>();
    return _bridge;
}

void AndroidBridge::Install(std::shared_ptr<AndroidBridge> bridge) {
    std::lock_guard lock(_bridgeLock);
    _bridge = std::move(bridge);
}

}  // namespace sdk
