#pragma once
// A private data folder for the targets that feed a file the game finds there: memory-backed when
// there is /dev/shm (every input writes and syncs), emptied for each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

class DataFolder {
public:
    explicit DataFolder(const std::string& name) {
        std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = (base / ("haulstrap-fuzz-" + name + "-" + std::to_string(::getpid()))).string();
    }
    // Empties the folder and puts `size` bytes into the file `name` of it.
    void Reset(const std::string& name, const uint8_t* data, size_t size) const {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Remove() const {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }

    std::string path;
};

}  // namespace fuzz
