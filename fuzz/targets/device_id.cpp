// attribution_device_id as found in the data folder: whatever it holds, the SDK ends up with a
// well-formed identifier, keeps a readable one, and a later start reads the same one back.
#include <memory>

#include "DataFolder.h"
#include "FuzzTarget.h"
#include "engine/app/SafeFile.h"
#include "sdk/attribution/LocalAttributionJournal.h"

using sdk::LocalAttributionJournal;

namespace {
std::unique_ptr<fuzz::DataFolder> _folder;  // one for the run, removed at exit
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    _folder = std::make_unique<fuzz::DataFolder>("device-id");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = LocalAttributionJournal::DEVICE_ID_FILE;
    _folder->Reset(name, data, size);
    std::string id = LocalAttributionJournal(_folder->path).GetDeviceId();
    FUZZ_CHECK(LocalAttributionJournal::IsDeviceId(id));
    // A file past the small cap is not one the game wrote: a new identifier replaces it.
    auto stored = LocalAttributionJournal::ParseDeviceId(fuzz::Text(data, size));
    if (stored && size <= engine::SafeFile::SMALL_CAP) {
        FUZZ_CHECK(*stored == id);
    } else {
        FUZZ_CHECK(_folder->Read(name) == id + "\n");
    }
    FUZZ_CHECK(LocalAttributionJournal(_folder->path).GetDeviceId() == id);
    return 0;
}
