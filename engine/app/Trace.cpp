/*
 * Builds one JSON line per event and hands it to the trace file, the listener or both. Emit takes
 * _mutex twice, first to leave early when neither is set and again to write, so the line is built
 * without holding up other threads. The second lock covers the text, the newline and the flush, so
 * lines from different threads do not mix.
 */
#include "engine/app/Trace.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/app/Time.h"

namespace engine {

namespace {
std::mutex _mutex;
FILE* _file = nullptr;
std::function<void(const std::string&)> _listener;
const auto _processStart = std::chrono::steady_clock::now();
const std::thread::id _mainThread = std::this_thread::get_id();  // static set-up runs on the main thread
}  // namespace

bool Trace::Open(const std::string& path) {
    std::lock_guard lock(_mutex);
    // An earlier trace is closed even if the new path then fails to open, which leaves no trace
    // file.
    if (_file) std::fclose(_file);
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        std::fprintf(stderr, "[error] cannot open trace file '%s'\n", path.c_str());
        return false;
    }
    return true;
}

void Trace::Close() {
    std::lock_guard lock(_mutex);
    if (_file) std::fclose(_file);
    _file = nullptr;
}

bool Trace::Enabled() {
    std::lock_guard lock(_mutex);
    return _file || _listener;
}

void Trace::SetListener(std::function<void(const std::string& line)> listener) {
    std::lock_guard lock(_mutex);
    _listener = std::move(listener);
}

void Trace::Emit(std::string_view event, std::initializer_list<std::pair<std::string_view, TraceValue>> fields) {
    {
        std::lock_guard lock(_mutex);
        if (!_file && !_listener) return;
    }
    nlohmann::ordered_json line;
    // Four decimals: 1.23456 becomes 1.2346.
    line["t"] = std::round(Time::timeAsDouble * 1e4) / 1e4;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - _processStart).count();
    line["wall"] = std::round(wall * 1e4) / 1e4;
    line["frame"] = Time::frameCount;
    line["event"] = std::string(event);
    if (std::this_thread::get_id() != _mainThread) line["thread"] = "worker";
    for (auto& [key, value] : fields) {
        std::string k(key);
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, RawJson>) {
                    // Parses without exceptions: text that is not valid JSON is stored as a plain
                    // string, so the line stays valid.
                    auto parsed = nlohmann::ordered_json::parse(v.text, nullptr, false);
                    line[k] = parsed.is_discarded() ? nlohmann::ordered_json(v.text) : parsed;
                } else if constexpr (std::is_same_v<V, const char*>) {
                    line[k] = std::string(v ? v : "");
                } else {
                    line[k] = v;
                }
            },
            value);
    }
    // Bytes that are not valid UTF-8 are replaced; the default handling would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(_mutex);
    if (_file) {
        std::fputs(text.c_str(), _file);
        std::fputc('\n', _file);
        std::fflush(_file);
    }
    // Runs with _mutex held, which is not recursive, so a listener must not call Trace.
    if (_listener) _listener(text);
}

}  // namespace engine
