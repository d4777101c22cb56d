#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Runs the haulstrap executable as a child process (no shell) and reads what it left behind.
struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
    std::vector<nlohmann::json> trace;  // parsed lines of the trace file, when one was asked for

    // Trace lines with this event (and, when given, this value of one field).
    std::vector<nlohmann::json> Events(const std::string& event) const;
    std::vector<nlohmann::json> Events(const std::string& event, const std::string& field, const nlohmann::json& value) const;
    // Index of the first trace line matching, or -1.
    int IndexOf(const std::string& event, const std::string& field, const nlohmann::json& value, int from = 0) const;
};

// `args` are the switches; when `traceFile` is not empty, --trace traceFile is added and read back.
GameRun RunGame(const std::vector<std::string>& args, const std::string& traceFile = "",
                const std::vector<std::string>& extraEnv = {});
