#pragma once
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

// The plain class name of T ("LoadingManager"), used in log messages and object names.
template <class T>
const std::string& TypeNameOf() {
    static const std::string name = [] {
        const char* raw = typeid(T).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
        std::string full = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(raw);
        // Drop any namespace qualification: only the class's own name is shown.
        size_t depth = 0, cut = std::string::npos;
        for (size_t i = 0; i < full.size(); ++i) {
            char c = full[i];
            if (c == '<') ++depth;
            else if (c == '>') --depth;
            else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 1;
        }
        return cut == std::string::npos ? full : full.substr(cut + 1);
    }();
    return name;
}
