#pragma once
#include <memory>
#include <mutex>

namespace sdk {

// The one installed implementation of an outside SDK: the desktop one (made on first use) unless a
// test or platform installed another. Never destroyed, so it may outlive the engine at exit.
template <class Interface, class DesktopDefault>
class InstalledService {
public:
    static std::shared_ptr<Interface> Current() {
        std::lock_guard lock(Mutex());
        auto& service = Slot();
        if (!service) service = std::make_shared<DesktopDefault>();
        return service;
    }
    static void Install(std::shared_ptr<Interface> service) {
        std::lock_guard lock(Mutex());
        Slot() = std::move(service);
    }

private:
    static std::mutex& Mutex() {
        static auto* mutex = new std::mutex();
        return *mutex;
    }
    static std::shared_ptr<Interface>& Slot() {
        static auto* slot = new std::shared_ptr<Interface>();
        return *slot;
    }
};

}  // namespace sdk
