/*
 * Starts a private X server for the test program and points DISPLAY at it. A global test
 * environment, registered during static initialisation, starts the server before the first test
 * and deletes it after the last. Tests get it from Shared, or read why starting failed from
 * SharedError. Start learns the display number from Xvfb through a pipe and changes DISPLAY only
 * once it has one.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets the last entry be handled too: its end is p.size(), so start becomes p.size()
    // + 1 and the loop ends.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

XvfbDisplay* _shared = nullptr;
std::string _sharedError;

class SharedServer : public ::testing::Environment {
public:
    void SetUp() override {
        // Leaves the pointer null and the error empty; WindowTest skips in this case before it
        // asks for the server.
        if (!XvfbDisplay::Available()) return;
        _shared = new XvfbDisplay();
        if (!_shared->Start(_sharedError)) {
            delete _shared;
            _shared = nullptr;
        }
    }
    void TearDown() override {
        delete _shared;
        _shared = nullptr;
    }
};

// GoogleTest takes ownership of the environment, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const _sharedServer = ::testing::AddGlobalTestEnvironment(new SharedServer);
}  // namespace

XvfbDisplay* XvfbDisplay::Shared() { return _shared; }
const std::string& XvfbDisplay::SharedError() { return _sharedError; }

bool XvfbDisplay::Available() { return !FindOnPath("Xvfb").empty(); }

bool XvfbDisplay::Start(std::string& error, const std::string& screen) {
    std::string exe = FindOnPath("Xvfb");
    if (exe.empty()) {
        error = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    std::string fdText = std::to_string(fds[1]);
    std::vector<std::string> args = {exe, "-displayfd", fdText, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, under the same number that was passed after -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv points into the strings of args, so args must stay unchanged until this call returns.
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, read reports end of file if Xvfb exits early, instead of
    // leaving the loop to wait for the timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid = -1;
        error = "cannot start Xvfb";
        return false;
    }
    // Xvfb writes the display number followed by a newline once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on until the newline: "9" and then "9\n"
    // give display ":99".
    while (number.find('\n') == std::string::npos) {
        if (poll(&pfd, 1, 15000) <= 0) break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        error = "Xvfb did not report a display";
        Stop();
        return false;
    }
    name = ":" + number;
    if (const char* d = std::getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = d;
    }
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}

void XvfbDisplay::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        // Allows 50 * 20 ms, about one second, for a normal exit before SIGKILL. Either way
        // waitpid collects the child, so no zombie is left.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            usleep(20000);
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        if (hadDisplay) setenv("DISPLAY", previousDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
    }
}
