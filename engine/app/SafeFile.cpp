#include "engine/app/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// No limit while SIZE_MAX.
std::atomic<size_t> _failAfter{SIZE_MAX};

std::optional<size_t> WriteLimit(std::optional<size_t> failAfter) {
    size_t global = _failAfter.load();
    if (global != SIZE_MAX) return failAfter ? std::min(*failAfter, global) : global;
    return failAfter;
}

const char* WhatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// What an open file is; on failure `error` says why.
bool Inspect(int fd, const std::string& path, struct stat& st, std::string& error) {
    if (::fstat(fd, &st) == 0) return true;
    error = "'" + path + "' cannot be inspected: " + Reason(errno);
    return false;
}

class Fd {
public:
    explicit Fd(int fd) : fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }
    // Closes now; the error of close, or 0.
    int Close() {
        int code = 0;
        if (fd >= 0 && ::close(fd) != 0) code = errno;
        fd = -1;
        return code;
    }

private:
    int fd;
};

// Writes `text` whole (or up to `limit`, then fails as on a full disk); 0 or the error.
int WriteAll(int fd, std::string_view text, std::optional<size_t> limit) {
    size_t end = limit ? std::min(*limit, text.size()) : text.size();
    size_t written = 0;
    while (written < end) {
        ssize_t n = ::write(fd, text.data() + written, end - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<size_t>(n);
    }
    return end < text.size() ? ENOSPC : 0;
}

void SyncFolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

std::string SafeFile::SizeText(size_t bytes) {
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (size_t{1} << 10) && bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

void SafeFile::FailWritesAfter(std::optional<size_t> bytes) { _failAfter = bytes ? *bytes : SIZE_MAX; }

bool SafeFile::Read(const std::string& path, size_t cap, std::string& text, std::string& error, Links links,
                    bool* missing) {
    if (missing) *missing = false;
    text.clear();
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::NO_FOLLOW) flags |= O_NOFOLLOW;
    Fd fd(::open(path.c_str(), flags));
    if (fd.get() < 0) {
        int code = errno;
        if (code == ENOENT && missing) *missing = true;
        if (code == ELOOP && links == Links::NO_FOLLOW) error = "'" + path + "' is a symbolic link; it is not followed";
        else error = "'" + path + "' cannot be opened: " + Reason(code);
        return false;
    }
    struct stat st {};
    if (!Inspect(fd.get(), path, st, error)) return false;
    if (!S_ISREG(st.st_mode)) {
        error = "'" + path + "' is " + WhatItIs(st.st_mode) + ", not a regular file";
        return false;
    }
    auto tooLarge = [&] {
        error = "'" + path + "' is larger than the " + SizeText(cap) + " such a file may hold";
        return false;
    };
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > cap) return tooLarge();
    // A regular file never blocks; reads wait for the disk as usual from here.
    int fl = ::fcntl(fd.get(), F_GETFL);
    if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);

    auto failed = [&](int code) {
        error = "'" + path + "' cannot be read: " + Reason(code);
        text.clear();
        return false;
    };
    // The size the system gives, in one piece...
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    // ...then whatever comes past it (a file that grows meanwhile, one whose size the system does
    // not tell), up to the cap.
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > cap) {
            text.clear();
            return tooLarge();
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool SafeFile::Write(const std::string& path, std::string_view text, std::string& error,
                     std::optional<size_t> failAfter) {
    std::string tmp = path + ".tmp";
    // Whatever is at the temporary name (a stale file, a link planted there) is replaced, never
    // followed.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove '" + tmp + "': " + Reason(errno);
        return false;
    }
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        error = "cannot write '" + tmp + "': " + Reason(errno);
        return false;
    }
    int code = WriteAll(fd.get(), text, WriteLimit(failAfter));
    if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
    if (int closed = fd.Close(); code == 0) code = closed;
    if (code != 0) {
        ::unlink(tmp.c_str());
        error = "writing '" + tmp + "' failed (" + Reason(code) + "); the previous file is kept";
        return false;
    }
    // rename replaces a link at `path` itself; it never writes through it.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int renameError = errno;
        ::unlink(tmp.c_str());
        error = "cannot replace '" + path + "': " + Reason(renameError) + "; the previous file is kept";
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool SafeFile::Append(const std::string& path, std::string_view text, std::string& error, Placement placement) {
    // O_NONBLOCK: a FIFO planted at the path fails (or opens) at once instead of waiting for a reader.
    int access = placement == OWN_LINE ? O_RDWR : O_WRONLY;  // OWN_LINE reads the last byte
    Fd fd(::open(path.c_str(), access | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (fd.get() < 0) {
        int code = errno;
        error = code == ELOOP ? "'" + path + "' is a symbolic link; nothing is written through it"
                              : "cannot write '" + path + "': " + Reason(code);
        return false;
    }
    struct stat st {};
    if (!Inspect(fd.get(), path, st, error)) return false;
    if (!S_ISREG(st.st_mode)) {
        error = "'" + path + "' is " + std::string(WhatItIs(st.st_mode)) + "; nothing is written to it";
        return false;
    }
    if (st.st_nlink > 1) {
        error = "'" + path + "' has another name (a hard link); nothing is written through it";
        return false;
    }
    std::string joined;
    if (placement == OWN_LINE && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') {
            joined = "\n" + std::string(text);
            text = joined;
        }
    }
    int code = WriteAll(fd.get(), text, WriteLimit(std::nullopt));
    if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
    if (code != 0) {
        // A torn last line would spoil the file for whoever reads it: cut it back.
        bool cut = ::ftruncate(fd.get(), st.st_size) == 0;
        error = "appending to '" + path + "' failed (" + Reason(code) + ")" +
                (cut ? "; the file keeps what it held" : "; its last line may be torn");
        return false;
    }
    if (int closed = fd.Close(); closed != 0) {
        error = "appending to '" + path + "' failed (" + Reason(closed) + ")";
        return false;
    }
    if (st.st_size == 0) SyncFolderOf(path);  // possibly new: make its name last too
    return true;
}

}  // namespace engine
