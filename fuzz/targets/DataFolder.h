#pragma once
// A private data folder for the targets that feed a file the game finds there: memory-backed when
// there is /dev/shm (every input writes and syncs). The folder is made once for the whole run and
// emptied for each input by removing what is in it (a handful of files), which costs a few system
// calls instead of a folder made and removed per input. It goes away when the program ends.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

class DataFolder {
public:
    explicit DataFolder(const std::string& name) {
        std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = (base / ("haulstrap-fuzz-" + name + "-" + std::to_string(::getpid()))).string();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
    }
    ~DataFolder() { Remove(); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Empties the folder and puts `size` bytes into the file `name` of it.
    void Reset(const std::string& name, const uint8_t* data, size_t size) const {
        Empty();
        int fd = ::open(File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) Fail("cannot create a file in the fuzz data folder");
        for (size_t done = 0; done < size;) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) Fail("cannot write a file in the fuzz data folder");
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // The file's bytes ("" when it is not there).
    std::string Read(const std::string& name) const {
        std::string text;
        int fd = ::open(File(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return text;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return text;
    }
    // Removes whatever the last input left in the folder (files only: nothing the game makes there
    // is a folder).
    void Empty() const {
        DIR* dir = ::opendir(path.c_str());
        if (!dir) Fail("the fuzz data folder is gone");
        while (dirent* e = ::readdir(dir)) {
            std::string entry = e->d_name;
            if (entry == "." || entry == "..") continue;
            if (::unlinkat(::dirfd(dir), e->d_name, 0) != 0) {
                std::error_code ec;
                std::filesystem::remove_all(File(entry), ec);
            }
        }
        ::closedir(dir);
    }
    void Remove() const {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }

    std::string path;

private:
    [[noreturn]] static void Fail(const char* what) {
        std::perror(what);
        std::abort();
    }
};

}  // namespace fuzz
