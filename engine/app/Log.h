#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* ToString(LogLevel level);

// The engine log. Messages go to every sink (stderr by default, the trace, test captures).
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Messages below this level are not written to stderr (sinks still get everything).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
};

// Collects log messages while in scope (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    struct Entry {
        LogLevel level;
        std::string text;
    };
    const std::vector<Entry>& Entries() const { return entries; }
    int Count(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { entries.clear(); }

private:
    int sinkId;
    std::vector<Entry> entries;
};

}  // namespace engine
