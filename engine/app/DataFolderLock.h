#pragma once
#include <string>

namespace engine {

// One game per data folder: an advisory lock (flock) on FILE_NAME in the folder, held for the life
// of the process. The system lets go of it when the process ends, however it ends (kill -9
// included), so a crash never leaves the folder locked.
class DataFolderLock {
public:
    static constexpr const char* FILE_NAME = ".lock";
    enum class Result {
        TAKEN,           // this process has the folder
        HELD_ELSEWHERE,  // another running process has it
        UNAVAILABLE,     // no lock file can be opened there (the folder is missing or unusable)
    };
    // Takes the lock of `folder` (creating the lock file when it can). `error` says why on anything
    // but TAKEN. Taking it again for the folder already held gives TAKEN.
    static Result Take(const std::string& folder, std::string& error);
    // Lets go of the lock (tests; the end of the process does it otherwise).
    static void Release();
};

}  // namespace engine
