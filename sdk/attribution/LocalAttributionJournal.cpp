/*
 * Keeps a device identifier and a log of sent events as two files in one folder, and decides from
 * the key's form whether the SDK may start. Starting takes InitSDK with a well-formed key and then
 * StartSDK; GetDeviceId and SendEvent work without either. One mutex guards the object's state and
 * is held during file work too, so a slow disk makes other callers wait. The static parsers read
 * both file formats back and touch no state.
 */
#include "sdk/attribution/LocalAttributionJournal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/JsonNesting.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "engine/app/Trace.h"
#include "sdk/InstalledService.h"

namespace sdk {

namespace {
// Puts a dash before digits 8, 12, 16 and 20 of the 32 (counted from 0), so the dashes land at
// text positions 8, 13, 18 and 23, the places IsDeviceId checks. Change both together, or a saved
// identifier is refused on the next run.
std::string NewDeviceId() {
    std::random_device device;
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += hex[bits() & 15];
    }
    return id;
}
}  // namespace

namespace {
using Slot = InstalledService<AttributionSdk, LocalAttributionJournal>;
}  // namespace
std::shared_ptr<AttributionSdk> AttributionSdk::Current() { return Slot::Current(); }
void AttributionSdk::Install(std::shared_ptr<AttributionSdk> sdk) { Slot::Install(std::move(sdk)); }

LocalAttributionJournal::LocalAttributionJournal(std::string folderPath) : folder(std::move(folderPath)) {}

// An empty folder is looked up on each call, so the journal follows a changed data folder, while
// an identifier already held in deviceId stays as it is.
std::string LocalAttributionJournal::Folder() const { return folder.empty() ? engine::Application::persistentDataPath() : folder; }

bool LocalAttributionJournal::IsDeviceId(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool LocalAttributionJournal::IsDevKey(const std::string& text) {
    return text.size() == 22 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

void LocalAttributionJournal::SetIsDebug(bool on) {
    std::lock_guard lock(mutex);
    debug = on;
}

void LocalAttributionJournal::InitSDK(const std::string& devKey, const std::string&, AttributionReceiver*) {
    std::lock_guard lock(mutex);
    keyOk = IsDevKey(devKey);
    initialised = true;
    if (!keyOk)
        engine::Log::Warning("Install attribution: the developer key setting is missing or not 22 letters and digits; "
                             "the SDK stays off and events stay in the local journal");
}

void LocalAttributionJournal::StartSDK() {
    std::lock_guard lock(mutex);
    // A StartSDK that comes before InitSDK is not remembered and has to be repeated after it. A
    // start after a successful one is ignored, so the log line appears once.
    if (!initialised || !keyOk || started) return;
    started = true;
    engine::Log::Info(std::string("Install attribution: started") + (debug ? " (debug logging on)" : ""));
}

bool LocalAttributionJournal::Started() const {
    std::lock_guard lock(mutex);
    return started;
}

// Looks in memory, then in the file, then makes a new identifier. The lock covers all three steps,
// so two first calls at once cannot end up with different identifiers.
std::string LocalAttributionJournal::GetDeviceId() {
    std::lock_guard lock(mutex);
    if (deviceId) return *deviceId;
    namespace fs = std::filesystem;
    std::string path = (fs::path(Folder()) / DEVICE_ID_FILE).string();
    std::string text, error;
    bool missing = false;
    if (engine::SafeFile::Read(path, engine::SafeFile::SMALL_CAP, text, error, engine::SafeFile::Links::NO_FOLLOW, &missing)) {
        if ((deviceId = ParseDeviceId(text))) return *deviceId;
        engine::Log::Warning("Attribution: '" + path + "' does not hold a device identifier; a new one is made");
    } else if (!missing) {
        engine::Log::Warning("Attribution: " + error + "; a new device identifier is made");
    }
    // Set before saving, so a failed write or savingOff still leaves one identifier for the life
    // of this object.
    deviceId = NewDeviceId();
    if (engine::Application::savingOff) return *deviceId;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!engine::SafeFile::Write(path, *deviceId + "\n", error))
        engine::Log::Warning("Attribution: the device identifier could not be kept in '" + path + "': " + error);
    return *deviceId;
}

void LocalAttributionJournal::SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    for (const auto& [name, value] : values) v[name] = value;
    // The replace handler swaps invalid UTF-8 for a replacement character; by default dump would
    // throw on it.
    std::string valuesText = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    engine::Trace::Emit("attribution", {{"name", eventName}, {"values", engine::RawJson{valuesText}}});

    std::lock_guard lock(mutex);
    if (engine::Application::savingOff) return;
    nlohmann::ordered_json line = {{"name", eventName}, {"values", v}};
    std::string path = (std::filesystem::path(Folder()) / JOURNAL_FILE).string(), error;
    // dump with -1 writes no line breaks and escapes those inside texts, so one event is one line,
    // as ParseJournal expects. Later events still try to append after a failure.
    if (!engine::SafeFile::Append(path, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', error,
                                  engine::SafeFile::OWN_LINE) &&
        !journalFailed) {
        journalFailed = true;  // said once a run: every event would say it again
        engine::Log::Warning("Attribution: events are not kept in the journal: " + error);
    }
}

std::optional<std::string> LocalAttributionJournal::ParseDeviceId(const std::string& text) {
    std::string first = text.substr(0, text.find('\n'));
    if (IsDeviceId(first)) return first;
    return std::nullopt;
}

std::vector<LocalAttributionJournal::Entry> LocalAttributionJournal::ParseJournal(const std::string& text,
                                                                                 std::vector<std::string>& problems) {
    std::vector<Entry> entries;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        auto bad = [&](const std::string& why) { problems.push_back("line " + std::to_string(number) + ": " + why); };
        // An event is two levels deep: the line's object and its values.
        nlohmann::json j;
        std::string error;
        if (!engine::ParseJson(line, j, error, 2)) {
            bad(error);
            continue;
        }
        // contains comes before the index because [] on a non-const object would add a missing key
        // as null.
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            bad("not an event (an object with a \"name\" text)");
            continue;
        }
        Entry entry;
        entry.name = j["name"].get<std::string>();
        if (j.contains("values")) {
            const nlohmann::json& v = j["values"];
            // One value that is not a text drops the whole event: {"name":"x","values":{"a":1}}
            // gives a problem and no entry. Without "values" the entry is kept with an empty map.
            bool plain = v.is_object() && std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_string(); });
            if (!plain) {
                bad("the values of '" + entry.name + "' are not an object of texts");
                continue;
            }
            for (auto& [key, value] : v.items()) entry.values[key] = value.get<std::string>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace sdk
