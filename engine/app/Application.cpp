/*
 * Keeps the process-wide state behind Application's static methods: the quit request and exit
 * code, the program's names, the data folder and the memory purgers. Quitting only sets a flag,
 * which the rest of the program reads through IsQuitRequested or isPlaying. SetIdentity has to
 * come before the first persistentDataPath call, because the default path is built from the folder
 * name once and then kept.
 */
#include "engine/app/Application.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"

// POSIX leaves this declaration to the program; OpenURL passes it on so that the browser inherits
// the environment.
extern char** environ;

namespace engine {

namespace {
std::atomic<bool> _quitRequested{false};
std::atomic<int> _exitCode{0};
std::string _dataPath;
std::string _productName = "Game";
std::string _folderName = "game";
// The mutex and the counter are constant-initialised, so they are ready even for a purger added
// before this file's own initialisers run.
std::mutex _purgeMutex;
int _nextPurger = 1;
// Modules add purgers from their static initialisers, which may run before this file's.
std::map<int, std::function<void()>>& Purgers() {
    static std::map<int, std::function<void()>> purgers;
    return purgers;
}

std::string DefaultDataPath() {
    // A relative XDG_DATA_HOME is invalid and ignored (XDG base directory rules).
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/" + _folderName;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + _folderName;
    return "./" + _folderName + "-data";
}
}  // namespace

void Application::Quit() { _quitRequested = true; }
void Application::QuitWithError(int exitCode) {
    int none = 0;
    // Stores only while the code is still 0: calls with 3 and then 5 leave 3, and a lone call with
    // 0 gives 1. The code is set before the flag, so whoever sees the quit request also finds the
    // code.
    _exitCode.compare_exchange_strong(none, exitCode == 0 ? 1 : exitCode);
    _quitRequested = true;
}
int Application::exitCode() { return _exitCode; }
bool Application::IsQuitRequested() { return _quitRequested; }
bool Application::isPlaying() { return !_quitRequested; }

void Application::SetIdentity(std::string productName, std::string folderName) {
    _productName = std::move(productName);
    _folderName = std::move(folderName);
}
const std::string& Application::productName() { return _productName; }
const std::string& Application::folderName() { return _folderName; }

std::string Application::executableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

const std::string& Application::persistentDataPath() {
    // An empty path means "not chosen yet", so setting "" brings the default back.
    if (_dataPath.empty()) _dataPath = DefaultDataPath();
    return _dataPath;
}

void Application::SetPersistentDataPath(std::string path) { _dataPath = std::move(path); }

bool Application::OpenURL(const std::string& url) {
    // rfind from position 0 can only match at the start, which makes this a case-sensitive prefix
    // test.
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
        Log::Warning("OpenURL refused a link that is not a plain http(s) address");
        return false;
    }
    Trace::Emit("open_url", {{"url", url}});
    if (isHeadless) {
        Log::Info("OpenURL (headless): " + url);
        return true;
    }
    // No shell: the address is passed as one argument.
    pid_t pid;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("OpenURL: no browser could be started for " + url);
        return false;
    }
    return true;
}

std::string Application::version() { return HAUL_VERSION; }

void Application::CollectMemory() {
    std::map<int, std::function<void()>> purgers;
    {
        std::lock_guard lock(_purgeMutex);
        // The purgers run from a copy with the lock released, so one that calls AddMemoryPurger
        // does not deadlock.
        purgers = Purgers();
    }
    for (auto& [id, purge] : purgers) purge();
#ifdef __GLIBC__
    malloc_trim(0);  // hand freed pages back to the system
#endif
}

int Application::AddMemoryPurger(std::function<void()> purge) {
    std::lock_guard lock(_purgeMutex);
    int id = _nextPurger++;
    Purgers()[id] = std::move(purge);
    return id;
}

// The names, the data path, isHeadless and the registered purgers stay as they are.
void Application::ResetForTests() {
    _quitRequested = false;
    _exitCode = 0;
    savingOff = false;
    targetFrameRate = -1;
    internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace engine
