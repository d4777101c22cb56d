// remote_config.json as found in the data folder at start-up: any file either gives its values or
// is set aside with one warning (the defaults stand), never a crash however deep it nests. Every
// value of a set that reads comes back as a remote value, and a value saved after activation reads
// back the same at the next start.
#include <nlohmann/json.hpp>

#include <memory>

#include "DataFolder.h"
#include "FuzzTarget.h"
#include "engine/app/JsonNesting.h"
#include "sdk/backend/DesktopRemoteConfig.h"

using namespace sdk::backend;

namespace {
std::unique_ptr<fuzz::DataFolder> _folder;  // one for the run, removed at exit
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    _folder = std::make_unique<fuzz::DataFolder>("remote-config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _folder->Reset("remote_config.json", data, size);
    engine::LogCapture log;
    std::map<std::string, std::string> kept;  // key -> the value as text
    {
        DesktopRemoteConfig config("", _folder->path);
        int warnings = log.Count(engine::LogLevel::Warning);
        FUZZ_CHECK(warnings <= 1);
        nlohmann::json j;
        std::string error;
        bool reads = engine::ParseJson(fuzz::Text(data, size), j, error) && j.is_object() && j.contains("active") &&
                     j["active"].is_object();
        if (warnings == 0) {
            FUZZ_CHECK(reads);
            for (auto& [key, member] : j["active"].items()) {
                ConfigValue value = config.GetValue(key);
                FUZZ_CHECK(value.Source == ValueSource::RemoteValue);
                kept[key] = value.StringValue();
            }
        }
        FUZZ_CHECK(config.GetValue("\x01 no such key").Source == ValueSource::StaticValue);
    }
    // A second start reads the same (the file was not changed by the first). With no value kept
    // there is nothing to compare.
    if (kept.empty()) return 0;
    FUZZ_CHECK(_folder->Read("remote_config.json") == fuzz::Text(data, size));
    DesktopRemoteConfig again("", _folder->path);
    for (auto& [key, text] : kept) FUZZ_CHECK(again.GetValue(key).StringValue() == text);
    return 0;
}
