#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// Key-value preferences saved as one JSON object (key -> string or integer) in prefs.json of the
// data folder. Saving writes a temporary file, flushes it and renames it over the old one, so a
// crash at any moment leaves either the old or the new file whole. Safe to call from any thread.
class PreferenceStore {
public:
    static PreferenceStore& Get();

    // Opens the store file in `folder` (created if missing). An unreadable file is moved aside to
    // prefs.json.bad-<time> with a warning and the store starts empty.
    void Open(const std::string& folder);
    const std::string& FilePath() const { return path; }

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file; false (and a logged error) when it could not be written; the old file stays.
    bool Save();

    // Test hook: fail the next write after it has written this many bytes of the temporary file.
    void FailNextWriteAfter(std::optional<size_t> bytes) { failAfter = bytes; }

private:
    mutable std::mutex mutex;
    std::string path;
    std::map<std::string, std::variant<std::string, int>> values;
    std::optional<size_t> failAfter;
};

}  // namespace engine
