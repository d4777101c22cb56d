// prefs.json as found on disk: any file opens without aborting, keeps what reads, and what it
// keeps survives a save and a reopen unchanged.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzTarget.h"
#include "engine/store/PreferenceStore.h"

namespace {
std::string _folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    // A memory-backed folder when there is one: the store writes and syncs on every input.
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    _folder = (base / ("haulstrap-fuzz-prefs-" + std::to_string(::getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
    std::filesystem::create_directories(_folder);
    std::ofstream(_folder + "/prefs.json", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    engine::PreferenceStore store;
    store.Open(_folder);
    FUZZ_CHECK(store.CanSave());
    FUZZ_CHECK(store.Save());
    std::ifstream in(store.FilePath(), std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    engine::PreferenceStore reopened;
    reopened.Open(_folder);
    FUZZ_CHECK(reopened.Save());
    std::ifstream again(reopened.FilePath(), std::ios::binary);
    std::string resaved((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(saved == resaved);
    std::filesystem::remove_all(_folder, ec);
    return 0;
}
