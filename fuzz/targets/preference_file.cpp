// prefs.json as found on disk: any file opens without aborting, keeps what reads, and what it
// keeps survives a save and a reopen unchanged.
#include <memory>

#include "DataFolder.h"
#include "FuzzTarget.h"
#include "engine/store/PreferenceStore.h"

namespace {
std::unique_ptr<fuzz::DataFolder> _folder;  // one for the run, removed at exit
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    _folder = std::make_unique<fuzz::DataFolder>("prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _folder->Reset("prefs.json", data, size);

    engine::PreferenceStore store;
    store.Open(_folder->path);
    FUZZ_CHECK(store.CanSave());
    FUZZ_CHECK(store.Save());
    std::string saved = _folder->Read("prefs.json");

    engine::PreferenceStore reopened;
    reopened.Open(_folder->path);
    FUZZ_CHECK(reopened.Save());
    FUZZ_CHECK(saved == _folder->Read("prefs.json"));
    return 0;
}
