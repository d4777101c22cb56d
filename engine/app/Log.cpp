/*
 * Sends each log message to stderr, to the trace and to the registered sinks, in that order and
 * under one lock. LogCapture is such a sink: it stores messages from its construction to its
 * destruction, so that they can be counted and searched.
 */
#include "engine/app/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/app/Trace.h"

namespace engine {

namespace {
// Recursive because sinks run while Write holds it, and a sink may log or remove itself on the
// same thread.
std::recursive_mutex _mutex;
std::map<int, Log::Sink> _sinks;
int _nextSink = 1;
LogLevel _consoleLevel = LogLevel::Info;
bool _consoleEnabled = true;
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    // The level and the switch filter only the console; the trace and the sinks get each message.
    if (_consoleEnabled && level >= _consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    Trace::Emit("log", {{"level", ToString(level)}, {"text", std::string(text)}});
    auto sinks = _sinks;  // a sink may remove itself
    for (auto& [id, sink] : sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(_mutex);
    int id = _nextSink++;
    _sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(_mutex);
    _sinks.erase(id);
}

void Log::SetConsoleLevel(LogLevel level) { _consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { _consoleEnabled = enabled; }

LogCapture::LogCapture() {
    // The sink keeps a pointer to this object, so the destructor has to remove it.
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) { entries.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& e : entries) n += e.level == level;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& e : entries)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& e : entries)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
