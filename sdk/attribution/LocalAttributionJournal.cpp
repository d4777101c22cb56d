/*
 * Keeps install attribution on the local disk: a device identifier in one file, events as appended
 * lines in another. The start-up calls must come as SetIsDebug, InitSDK, StartSDK, since starting
 * looks at the flags the first two leave behind, while identifiers and events do not depend on
 * them. One mutex guards the flags, the cached identifier and the file writes.
 */
#include "sdk/attribution/LocalAttributionJournal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "sdk/InstalledService.h"

namespace sdk {

namespace {
std::string NewDeviceId() {
    std::random_device device;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        // i counts digits, not characters: dashes before digits 8, 12, 16 and 20 land at text
        // positions 8, 13, 18 and 23, where IsDeviceId() expects them.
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
    // Taken as unsigned char because isalnum is undefined for negative char values.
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
    // A repeated call does nothing, so the start is logged once.
    if (!initialised || !keyOk || started) return;
    started = true;
    engine::Log::Info(std::string("Install attribution: started") + (debug ? " (debug logging on)" : ""));
}

bool LocalAttributionJournal::Started() const {
    std::lock_guard lock(mutex);
    return started;
}

std::string LocalAttributionJournal::GetDeviceId() {
    std::lock_guard lock(mutex);
    if (deviceId) return *deviceId;
    namespace fs = std::filesystem;
    fs::path path = fs::path(Folder()) / DEVICE_ID_FILE;
    std::ifstream in(path);
    std::string text;
    if (in) std::getline(in, text);
    if (IsDeviceId(text)) {
        deviceId = text;
        return *deviceId;
    }
    // The stream is still good only if a line was read, so a missing or empty file gets a new
    // identifier without this warning.
    if (in) engine::Log::Warning("Attribution: '" + path.string() + "' does not hold a device identifier; a new one is made");
    deviceId = NewDeviceId();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Written to a second file and renamed, so a failed write leaves the old file as it was. The
    // inner block closes the stream before the rename, and the flush brings out write errors in
    // time for the check.
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << *deviceId << '\n';
        out.flush();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(temp, path, ec);
    // A failed save is not fatal: the identifier stays cached and serves this run.
    if (ec) engine::Log::Warning("Attribution: the device identifier could not be kept in '" + path.string() + "': " + ec.message());
    return *deviceId;
}

void LocalAttributionJournal::SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    for (const auto& [name, value] : values) v[name] = value;
    // The replace handler substitutes invalid UTF-8, on which dump() would otherwise throw. Indent
    // -1 keeps the text on one line.
    std::string valuesText = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    engine::Trace::Emit("attribution", {{"name", eventName}, {"values", engine::RawJson{valuesText}}});

    std::lock_guard lock(mutex);
    // Event "win" with n = "3" becomes {"name":"win","values":{"n":"3"}}; ordered_json keeps the
    // name first.
    nlohmann::ordered_json line = {{"name", eventName}, {"values", v}};
    std::ofstream out(std::filesystem::path(Folder()) / JOURNAL_FILE, std::ios::app);
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace sdk
