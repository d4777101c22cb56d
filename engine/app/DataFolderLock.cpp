/*
 * Holds the data folder by keeping a locked file open: the descriptor is the lock, and closing it
 * lets go. Take and Release share the descriptor and folder under one mutex, so a process holds at
 * most one folder at a time.
 */
#include "engine/app/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace engine {

namespace {
std::mutex _mutex;
int _fd = -1;
std::string _folder;
}  // namespace

DataFolderLock::Result DataFolderLock::Take(const std::string& folder, std::string& error) {
#ifdef __EMSCRIPTEN__
    // One page, one game: the browser keeps its own storage per page.
    (void)folder;
    (void)error;
    return Result::TAKEN;
#else
    std::lock_guard lock(_mutex);
    // Opening the file again would make a second flock owner that conflicts with our own lock, so
    // a repeated request stops here.
    if (_fd >= 0 && _folder == folder) return Result::TAKEN;
    // The old folder is let go first, so a failure below leaves no lock held.
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    std::string path = (std::filesystem::path(folder) / FILE_NAME).string();
    // Never through a link; a folder that cannot be written (a read-only mount) may still hold one.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // flock also works on a read-only descriptor.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "'" + path + "' cannot be opened: " + std::strerror(errno);
        return Result::UNAVAILABLE;
    }
    int taken;
    while ((taken = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (taken != 0) {
        // Saved first because close may overwrite errno.
        int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            error = "another copy of the game is using the data folder '" + folder + "'";
            return Result::HELD_ELSEWHERE;
        }
        error = "'" + path + "' cannot be locked: " + std::strerror(why);
        return Result::UNAVAILABLE;
    }
    _fd = fd;
    _folder = folder;
    return Result::TAKEN;
#endif
}

void DataFolderLock::Release() {
#ifndef __EMSCRIPTEN__
    std::lock_guard lock(_mutex);
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _folder.clear();
#endif
}

}  // namespace engine
