#pragma once
#include <string>
#include <string_view>

namespace type_name_detail {
// The compiler's own spelling of this function, which names T: "... [with T = X; ...]" (GCC) or
// "... [T = X]" (Clang).
template <class T>
constexpr std::string_view Signature() {
    return __PRETTY_FUNCTION__;
}
}  // namespace type_name_detail

// The plain class name of T ("LoadingManager"), used in log messages and object names. Read from the
// compiler's signature of a template, so no demangler is linked in for it.
template <class T>
const std::string& TypeNameOf() {
    static const std::string name = [] {
        const std::string_view signature = type_name_detail::Signature<T>();
        const size_t from = signature.find("T = ");
        if (from == std::string_view::npos) return std::string(signature);
        // The type runs to the first ';' or ']' outside its own template arguments.
        std::string full;
        int depth = 0;
        for (size_t i = from + 4; i < signature.size(); ++i) {
            const char c = signature[i];
            if (depth == 0 && (c == ';' || c == ']')) break;
            if (c == '<') ++depth;
            if (c == '>') --depth;
            full += c;
        }
        // Drop any namespace qualification: only the class's own name is shown.
        size_t nested = 0, cut = std::string::npos;
        for (size_t i = 0; i + 1 < full.size(); ++i) {
            if (full[i] == '<') ++nested;
            else if (full[i] == '>') --nested;
            else if (nested == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 1;
        }
        return cut == std::string::npos ? full : full.substr(cut + 1);
    }();
    return name;
}
