#include "engine/store/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

std::string Reason(int error) { return std::strerror(error); }

// A JSON string literal; bytes that are not UTF-8 become U+FFFD instead of failing the save.
void AppendQuoted(std::string& out, const std::string& text) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The file's text: the same layout as nlohmann's dump(2) of the object, built in one pass.
std::string Serialize(const std::map<std::string, std::variant<std::string, int>>& values) {
    if (values.empty()) return "{}\n";
    std::string text = "{";
    bool first = true;
    for (auto& [key, value] : values) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        AppendQuoted(text, key);
        text += ": ";
        if (auto* s = std::get_if<std::string>(&value))
            AppendQuoted(text, *s);
        else
            text += std::to_string(std::get<int>(value));
    }
    text += "\n}\n";
    return text;
}

// How deep arrays and objects nest in a JSON text (strings skipped). Writing a value back out
// recurses once per level, so a file nesting deeper than any preference file would is refused.
constexpr int MAX_NESTING = 64;
int Nesting(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool WriteAll(int fd, const std::string& text, size_t limit, int& error) {
    size_t written = 0;
    while (written < limit) {
        ssize_t n = ::write(fd, text.data() + written, limit - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PreferenceStore& PreferenceStore::Get() {
    static PreferenceStore instance;
    return instance;
}

void PreferenceStore::Open(const std::string& folder) {
    std::lock_guard lock(mutex);
    OpenLocked(folder);
}

void PreferenceStore::OpenLocked(const std::string& folder) {
    values.clear();
    leftOut.clear();
    disabled = false;
    changed = false;
    path = (fs::path(folder) / "prefs.json").string();
    auto saveOff = [&](const std::string& why) {
        disabled = true;
        Log::Error("Progress will not be saved in this run: " + why);
    };

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return saveOff("the data folder '" + folder + "' cannot be created: " + ec.message());
    if (!fs::is_directory(folder, ec))
        return saveOff("the data folder '" + folder + "' cannot be used: " + (ec ? ec.message() : "it is not a folder"));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return saveOff("the data folder '" + folder + "' cannot be written: " + Reason(errno));

    std::string tmp = path + ".tmp";
    if (::unlink(tmp.c_str()) == 0)
        Log::Info("Removed '" + tmp + "', left by a run that ended while saving");
    else if (errno != ENOENT)
        Log::Warning("Cannot remove the stale '" + tmp + "': " + Reason(errno));

    fs::file_status status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return saveOff("'" + path + "' cannot be inspected: " + ec.message());
    if (!fs::exists(status)) return;

    std::ifstream in(path, std::ios::binary);
    if (!in) return saveOff("'" + path + "' cannot be read: " + Reason(errno));
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return saveOff("'" + path + "' cannot be read: " + Reason(errno));

    bool tooDeep = Nesting(buffer.str()) > MAX_NESTING;
    auto j = tooDeep ? nlohmann::json() : nlohmann::json::parse(buffer.str(), nullptr, false);
    std::string problem;
    if (tooDeep) problem = "it nests deeper than " + std::to_string(MAX_NESTING) + " levels";
    else if (j.is_discarded()) problem = "it is not valid JSON";
    else if (!j.is_object()) problem = "it is not a JSON object";
    if (!problem.empty()) {
        std::string reason;
        std::string aside = MoveAside(false, reason);
        if (aside.empty())
            return saveOff("'" + path + "' cannot be read (" + problem + ") and cannot be moved aside: " + reason);
        Log::Warning("Preference file '" + path + "' was set aside as '" + aside + "' because " + problem +
                     "; starting with empty preferences");
        return;
    }

    std::string names;
    for (auto& [key, value] : j.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
            continue;
        }
        if (value.is_number_integer()) {
            bool fits = value.is_number_unsigned() ? value.get<unsigned long long>() <= INT32_MAX
                                                   : value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX;
            if (fits) {
                values[key] = value.get<int>();
                continue;
            }
        }
        leftOut[key] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (leftOut.size() <= 10) names += (names.empty() ? "'" : ", '") + key + "'";
    }
    if (leftOut.size() > 10) names += " and " + std::to_string(leftOut.size() - 10) + " more";
    if (leftOut.empty()) return;
    std::string reason;
    std::string copy = MoveAside(true, reason);
    if (copy.empty())
        return saveOff("in '" + path + "' the entries " + names +
                       " hold neither a text nor a whole number, and the file cannot be copied aside: " + reason);
    Log::Warning("Preference file '" + path + "': the entries " + names +
                 " hold neither a text nor a whole number and are left out; the original file was copied to '" +
                 copy + "'");
}

// Renames (or copies) the store file to a free prefs.json.bad-<time>[-n]; the new name, or empty
// with the system's reason.
std::string PreferenceStore::MoveAside(bool copy, std::string& reason) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".bad-" + std::to_string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
        std::error_code probe, ec;
        if (fs::exists(fs::symlink_status(aside, probe))) continue;
        if (copy) {
            fs::copy_file(path, aside, fs::copy_options::none, ec);
        } else if (::link(path.c_str(), aside.c_str()) == 0) {
            // link + unlink never replaces a file of that name that appeared meanwhile.
            if (::unlink(path.c_str()) != 0) ec = std::error_code(errno, std::generic_category());
        } else if (errno == EEXIST) {
            continue;
        } else if (::rename(path.c_str(), aside.c_str()) != 0) {  // file systems without hard links
            ec = std::error_code(errno, std::generic_category());
        }
        if (!ec) return aside;
        if (ec == std::errc::file_exists) continue;
        reason = ec.message();
        return "";
    }
    reason = "no free name for the copy";
    return "";
}

bool PreferenceStore::CanSave() const {
    std::lock_guard lock(mutex);
    return !disabled && !path.empty();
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

std::optional<std::string> PreferenceStore::GetText(const std::string& key) const {
    std::lock_guard lock(mutex);
    if (auto it = values.find(key); it != values.end()) {
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
        return std::to_string(std::get<int>(it->second));
    }
    if (auto it = leftOut.find(key); it != leftOut.end()) return it->second;
    return std::nullopt;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex);
    values[key] = value;
    changed = true;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex);
    values[key] = value;
    changed = true;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex);
    changed |= values.erase(key) > 0;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    changed |= !values.empty();
    values.clear();
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex);
    return SaveLocked();
}

bool PreferenceStore::SaveIfChanged() {
    std::lock_guard lock(mutex);
    return changed ? SaveLocked() : true;
}

bool PreferenceStore::SaveLocked() {
    if (path.empty()) {
        Log::Error("Preferences not saved: no data folder was opened");
        return false;
    }
    if (disabled) return false;  // said once when the store was opened
    std::string text = Serialize(values);

    std::string tmp = path + ".tmp";
    // Whatever is at the temporary name (a stale file, a link planted there) is replaced, never
    // followed.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        Log::Error("Preferences not saved: cannot remove '" + tmp + "': " + Reason(errno));
        return false;
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Preferences not saved: cannot write '" + tmp + "': " + Reason(errno));
        return false;
    }
    size_t limit = failAfter ? std::min(*failAfter, text.size()) : text.size();
    bool simulatedFailure = failAfter.has_value();
    failAfter.reset();
    int error = 0;
    bool ok = WriteAll(fd, text, limit, error);
    if (ok && simulatedFailure) error = ENOSPC, ok = false;
    if (ok && ::fsync(fd) != 0) error = errno, ok = false;
    if (::close(fd) != 0 && ok) error = errno, ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("Preferences not saved: writing '" + tmp + "' failed (" + Reason(error) + "); the previous file is kept");
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int renameError = errno;
        ::unlink(tmp.c_str());
        Log::Error("Preferences not saved: cannot replace '" + path + "': " + Reason(renameError) + "; the previous file is kept");
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    changed = false;
    return true;
}

}  // namespace engine
