#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Key-value preferences saved as one JSON object (key -> string or integer) in prefs.json of the
// data folder. Saving writes a temporary file, flushes it and renames it over the old one, so a
// crash at any moment leaves either the old or the new file whole. Safe to call from any thread.
class PreferenceStore {
public:
    static PreferenceStore& Get();

    // Opens the store file in `folder` (created if missing) and removes a temporary file a killed
    // run may have left. Whatever reads is kept:
    // - entries holding something other than a text or a 32-bit whole number are left out with a
    //   warning, and the original file is copied to prefs.json.bad-<time> first;
    // - a file that is not a JSON object at all is moved aside to prefs.json.bad-<time>.
    // When the folder cannot be used (no permission, a name too long, a link loop...) or a bad file
    // cannot be moved out of the way, the game plays on with saving off, said once in the log.
    void Open(const std::string& folder);
    const std::string& FilePath() const { return path; }
    // False after Open found a data folder it cannot save into.
    bool CanSave() const;

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    // The entry as text whatever it holds: a text as it is, a number in decimal. For an entry that
    // Open left out (a float, an object...), its JSON text as the file had it. Nothing if neither.
    std::optional<std::string> GetText(const std::string& key) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file; false (and a logged error with the system's reason) when it could not be
    // written, in which case the old file stays as it was.
    bool Save();
    // Saves only when something changed since the last save or open (quitting).
    bool SaveIfChanged();

    // Test hook: fail the next write after it has written this many bytes of the temporary file.
    void FailNextWriteAfter(std::optional<size_t> bytes) { failAfter = bytes; }

private:
    void OpenLocked(const std::string& folder);
    bool SaveLocked();
    std::string MoveAside(bool copy, std::string& reason);

    mutable std::mutex mutex;
    std::string path;
    std::map<std::string, std::variant<std::string, int>> values;
    std::map<std::string, std::string> leftOut;  // key -> JSON text of entries Open could not take
    bool disabled = false;
    bool changed = false;
    std::optional<size_t> failAfter;
};

}  // namespace engine
