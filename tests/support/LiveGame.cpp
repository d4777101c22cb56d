/*
 * Starts the game and returns at once, so a test can poll its trace while it runs. Output goes to
 * a file instead of a pipe, so the child cannot stall because nobody reads. Running, Wait and the
 * destructor share `status` and `exited`, which together make sure the child is reaped once and
 * its exit status kept.
 */
#include "LiveGame.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>


namespace {

// A steady clock keeps timeouts right when the system time is changed.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LiveGame::LiveGame(const std::vector<std::string>& args, const std::string& traceFile, const std::string& outputFile,
                   const std::vector<std::string>& extraEnv)
    : tracePath(traceFile), outputPath(outputFile) {
    GameCommand command(args, traceFile, extraEnv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: stderr becomes a copy of the new stdout, and sharing one file offset
    // keeps the two from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    startedAt = Now();
    if (posix_spawn(&child, command.path(), &actions, nullptr, command.argv(), command.envp()) == 0) pid = child;
    posix_spawn_file_actions_destroy(&actions);
}

LiveGame::~LiveGame() {
    // Once reaped, the process id may be given to another process, so it must not be signalled
    // again.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

double LiveGame::Elapsed() const { return Now() - startedAt; }

std::vector<nlohmann::json> LiveGame::Trace() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(tracePath);
    std::string line;
    // A line still being written has no newline yet; getline then hits the end of the file.
    while (std::getline(in, line) && !in.eof()) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) lines.push_back(j);
    }
    return lines;
}

bool LiveGame::Running() {
    if (pid <= 0 || exited) return false;
    // WNOHANG makes waitpid return 0 while the child still runs. When it has exited, this call
    // reaps it and leaves the exit status for Wait.
    if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
    return !exited;
}

void LiveGame::Terminate() {
    if (Running()) kill(pid, SIGTERM);
}

GameRun LiveGame::Wait(double timeoutSeconds) {
    GameRun run;
    if (pid <= 0) {
        run.output = "cannot start " + std::string(HAUL_EXE);
        return run;
    }
    const double until = Now() + timeoutSeconds;
    while (Running() && Now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Past the deadline the child is killed, and the blocking waitpid then fills `status`,
    // normally giving exit code 137.
    if (Running()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        exited = true;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream out(outputPath);
    std::stringstream text;
    text << out.rdbuf();
    run.output = text.str();
    std::ifstream in(tracePath);
    std::string line;
    // Unlike Trace, this accepts a last line without a newline, since the game has ended and will
    // not add to it.
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.trace.push_back(j);
    }
    return run;
}
