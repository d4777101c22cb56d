/*
 * Starts the game with posix_spawn, collects what it prints through a pipe, waits for its exit and
 * then parses its trace file into JSON lines that the GameRun queries search. GameCommand owns the
 * strings behind the argument and environment arrays, so it has to outlive the spawn call.
 */
#include "GameProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

extern char** environ;

std::vector<nlohmann::json> GameRun::Events(const std::string& event) const {
    std::vector<nlohmann::json> out;
    // value() throws on JSON that is not an object, so these queries rely on each trace line being
    // one.
    for (auto& line : trace)
        if (line.value("event", "") == event) out.push_back(line);
    return out;
}

std::vector<nlohmann::json> GameRun::Events(const std::string& event, const std::string& field, const nlohmann::json& value) const {
    std::vector<nlohmann::json> out;
    for (auto& line : trace)
        if (line.value("event", "") == event && line.contains(field) && line[field] == value) out.push_back(line);
    return out;
}

int GameRun::IndexOf(const std::string& event, const std::string& field, const nlohmann::json& value, int from) const {
    // `from` is inclusive: to find the next match, pass the previous result plus one.
    for (size_t i = static_cast<size_t>(from); i < trace.size(); ++i) {
        auto& line = trace[i];
        // An empty `field` matches on the event alone, and `value` is then ignored.
        if (line.value("event", "") == event && (field.empty() || (line.contains(field) && line[field] == value)))
            return static_cast<int>(i);
    }
    return -1;
}

GameCommand::GameCommand(const std::vector<std::string>& switches, const std::string& traceFile,
                         const std::vector<std::string>& extraEnv) {
    args = {HAUL_EXE};
    args.insert(args.end(), switches.begin(), switches.end());
    if (!traceFile.empty()) {
        args.push_back("--trace");
        args.push_back(traceFile);
    }
    auto nameOf = [](const std::string& var) { return var.substr(0, var.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        bool replaced = false;
        // Names are compared up to the equals sign: an extra "HOME=/x" drops the inherited
        // "HOME=/home/me", so the child sees one HOME.
        for (auto& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(var);
        if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // Pointers are taken once both lists are complete, because a growing vector would move its
    // strings and leave them dangling. Both arrays must end in a null pointer.
    for (auto& a : args) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    for (auto& e : env) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
}

GameRun RunGame(const std::vector<std::string>& args, const std::string& traceFile, const std::vector<std::string>& extraEnv) {
    GameRun run;
    GameCommand command(args, traceFile, extraEnv);

    int pipeFd[2];
    // The caller then sees exit code -1 and empty output.
    if (pipe(pipeFd) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    pid_t pid;
    int rc = posix_spawn(&pid, command.path(), &actions, nullptr, command.argv(), command.envp());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or read() would wait forever for an end of file.
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        run.output = std::string("cannot start ") + command.path();
        return run;
    }
    // The pipe is emptied before waitpid: a child blocked on a full pipe would never exit.
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports as a shell would: SIGKILL, 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    if (!traceFile.empty()) {
        std::ifstream in(traceFile);
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off, a broken line yields a discarded value and is skipped.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) run.trace.push_back(j);
        }
    }
    return run;
}
