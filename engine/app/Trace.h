#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace engine {

// A JSON text inserted as it is (for nested values such as analytics parameters).
struct RawJson {
    std::string text;
};
using TraceValue = std::variant<std::string, const char*, int64_t, int, double, float, bool, RawJson>;

// The event trace: one JSON object per line with "t", "wall", "frame", "event" and the fields given.
// A line written off the main thread (an outside service's callback) also says "thread":"worker":
// its place among the main thread's lines depends on scheduling.
// Each line is written and flushed at once, so a killed run leaves a readable file.
class Trace {
public:
    static bool Open(const std::string& path);  // false (and a logged error) if it cannot be opened
    static void Close();
    static bool Enabled();
    static void Emit(std::string_view event,
                     std::initializer_list<std::pair<std::string_view, TraceValue>> fields = {});
    // Receives every emitted line (tests); the trace file need not be open.
    static void SetListener(std::function<void(const std::string& line)> listener);
};

}  // namespace engine
