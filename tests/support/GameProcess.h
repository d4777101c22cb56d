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

// The argument and environment arrays for starting the game with posix_spawn: the switches (plus
// --trace FILE when a trace is asked for) and this process's environment, in which `extraEnv`
// entries ("NAME=value") replace inherited ones of the same name.
class GameCommand {
public:
    GameCommand(const std::vector<std::string>& args, const std::string& traceFile, const std::vector<std::string>& extraEnv);
    GameCommand(const GameCommand&) = delete;
    GameCommand& operator=(const GameCommand&) = delete;
    const char* path() const { return args.front().c_str(); }
    char* const* argv() { return argvPointers.data(); }
    char* const* envp() { return envPointers.data(); }

private:
    std::vector<std::string> args, env;
    std::vector<char*> argvPointers, envPointers;
};

// `args` are the switches; when `traceFile` is not empty, --trace traceFile is added and read back.
GameRun RunGame(const std::vector<std::string>& args, const std::string& traceFile = "",
                const std::vector<std::string>& extraEnv = {});
