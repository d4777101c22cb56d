#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"

// The haulstrap executable running as a child process (no shell) that a test follows while it runs:
// it reads the trace as it grows and decides when the run has shown enough. Stdout and stderr go to
// `outputFile`. A game still running when this is destroyed is killed (by its process id) and reaped.
class LiveGame {
public:
    LiveGame(const std::vector<std::string>& args, const std::string& traceFile, const std::string& outputFile,
             const std::vector<std::string>& extraEnv = {});
    ~LiveGame();
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    bool Started() const { return pid > 0; }
    // Seconds since the game was started, on the test's clock (the game's "wall" starts a little later).
    double Elapsed() const;
    // The complete lines written to the trace so far.
    std::vector<nlohmann::json> Trace() const;
    // False once the game has exited (it is reaped then).
    bool Running();
    // Asks the game to quit as a window close would (SIGTERM, which SDL turns into a quit event).
    void Terminate();
    // Waits for the game to exit; kills it after `timeoutSeconds`. The run's exit code (128 + signal
    // when killed), output and final trace.
    GameRun Wait(double timeoutSeconds);

private:
    int pid = -1;
    int status = 0;
    bool exited = false;
    double startedAt = 0;
    std::string tracePath, outputPath;
};
