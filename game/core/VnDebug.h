#pragma once
#include <string>

// The in-house logging facade. It is silent on purpose: messages that must reach the log go
// straight to engine::Log.
class VnDebug {
public:
    template <class T>
    static void Log(const T&) {}
    template <class T>
    static void LogError(const T&) {}
    template <class T>
    static void LogWarning(const T&) {}
    template <class T>
    static void Log(const T&, const std::string& /*color*/) {}
};
