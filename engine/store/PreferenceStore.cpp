#include "engine/store/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace engine {

namespace fs = std::filesystem;

PreferenceStore& PreferenceStore::Get() {
    static PreferenceStore instance;
    return instance;
}

void PreferenceStore::Open(const std::string& folder) {
    std::lock_guard lock(mutex);
    values.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) Log::Error("Cannot create data folder '" + folder + "': " + ec.message());
    path = (fs::path(folder) / "prefs.json").string();
    if (!fs::exists(path)) return;

    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string problem;
    auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!in && !in.eof()) problem = "it cannot be read";
    else if (j.is_discarded()) problem = "it is not valid JSON";
    else if (!j.is_object()) problem = "it is not a JSON object";
    else {
        for (auto& [key, value] : j.items()) {
            if (value.is_string()) values[key] = value.get<std::string>();
            else if (value.is_number_integer() && value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX)
                values[key] = value.get<int>();
            else {
                problem = "key '" + key + "' holds neither a text nor a whole number";
                break;
            }
        }
    }
    if (problem.empty()) return;
    values.clear();
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".bad-" + std::to_string(stamp);
    fs::rename(path, aside, ec);
    Log::Warning("Preference file '" + path + "' was set aside as '" + aside + "' because " + problem +
                 "; starting with empty preferences");
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex);
    return values.count(key) > 0;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int PreferenceStore::GetInt(const std::string& key, int fallback) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex);
    values[key] = value;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex);
    values[key] = value;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex);
    values.erase(key);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    values.clear();
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex);
    if (path.empty()) {
        Log::Error("Preferences not saved: no data folder was opened");
        return false;
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& entry : values) std::visit([&](auto&& v) { j[entry.first] = v; }, entry.second);
    std::string text = j.dump(2);
    text += '\n';

    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Preferences not saved: cannot write '" + tmp + "': " + std::strerror(errno));
        return false;
    }
    size_t limit = failAfter ? std::min(*failAfter, text.size()) : text.size();
    bool simulatedFailure = failAfter.has_value();
    failAfter.reset();
    size_t written = 0;
    while (written < limit) {
        ssize_t n = ::write(fd, text.data() + written, limit - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (simulatedFailure || written != text.size() || ::fsync(fd) != 0) {
        ::close(fd);
        Log::Error("Preferences not saved: writing '" + tmp + "' failed; the previous file is kept");
        return false;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("Preferences not saved: cannot replace '" + path + "': " + std::strerror(errno));
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
