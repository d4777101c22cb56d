#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/store/PreferenceWriter.h"

namespace engine {

// Key-value preferences saved as one JSON object (key -> string or integer) in prefs.json of the
// data folder. Saving writes a temporary file, flushes it and renames it over the old one, so a
// crash at any moment leaves either the old or the new file whole. The file is written on a thread
// of the store's own (PreferenceWriter): asking for a save costs the caller only the changes made
// since the last one, whatever the size of the store. What a save came to (its log message, the
// `done` callback) is handed back on the thread that delivers it: the engine loop, once a frame.
// Safe to call from any thread.
class PreferenceStore {
public:
    using Done = std::function<void(bool ok)>;

    static PreferenceStore& Get();

    // Opens the store file in `folder` (created if missing) and removes a temporary file a killed
    // run may have left. Whatever reads is kept:
    // - entries holding something other than a text or a 32-bit whole number are left out with a
    //   warning, and the original file is copied to prefs.json.bad-<time> first;
    // - a file that is not a JSON object at all is moved aside to prefs.json.bad-<time>.
    // When the folder cannot be used (no permission, a name too long, a link loop...) or a bad file
    // cannot be moved out of the way, the game plays on with saving off, said once in the log.
    // Saves asked for before are finished (and their outcomes delivered) first.
    // With `readOnlyBecause` (say, another game has the folder), the file is only read: nothing in
    // the folder is touched and saving is off, said once with that reason.
    void Open(const std::string& folder, const std::string& readOnlyBecause = {});
    const std::string& FilePath() const { return path; }
    // False after Open found a data folder it cannot save into, or saving was turned off.
    bool CanSave() const;
    // A copy of the file as Open read it, beside it as prefs.json.bad-<time>: for an entry the
    // caller cannot read, so that its text outlives the next save. Made once per Open (a later call,
    // or a copy Open made itself, gives the same name); empty with the reason when none can be made.
    std::string KeepCopyAside(std::string& reason);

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

    // Asks for the entries as they are now to be written and returns at once. When the write has
    // finished, its outcome is delivered (DeliverFinished): a failure logged with the system's
    // reason (the old file then stays as it was), then `done`. Outcomes come in the order the saves
    // were asked for; saves asked for while a write is under way are written together, once.
    void SaveInBackground(Done done = {});
    // Saves and waits: true once the file holds the entries as they are now; false (and a logged
    // error with the system's reason) when it could not be written, the old file left as it was.
    // Delivers every outcome due on the calling thread, as Flush does.
    bool Save();
    // Saves only when something changed since the last save or open, or the last write failed
    // (quitting); waits like Save.
    bool SaveIfChanged();
    // Waits for every save asked for, then delivers their outcomes on the calling thread.
    void Flush();
    // Delivers the outcomes of the writes that have finished, in order (the engine loop calls it on
    // the main thread at the end of each frame). With `wait`, first waits for every save asked for
    // (headless runs, so that a run is repeatable). Where no thread can be started, the writes
    // themselves happen here.
    void DeliverFinished(bool wait = false);
    // Engine reset (tests): waits for the writes asked for and drops their outcomes.
    void ForgetFinished();

    // Test hooks: fail the next write after it has written this many bytes of the temporary file;
    // hold the writer (saves asked for meanwhile queue up behind it); count the writes.
    void FailNextWriteAfter(std::optional<size_t> bytes);
    void HoldWrites(bool hold) { writer.Hold(hold); }
    uint64_t WriteCount() const { return writer.WriteCount(); }

private:
    void OpenLocked(const std::string& folder, const std::string& readOnlyBecause);
    std::string MoveAside(bool copy, std::string& reason);
    void AskLocked(Done done, bool background);
    // Runs once for every finished save, on the delivering thread, before its `done` callbacks.
    void SaveCompleted(const PreferenceWriter::Outcome& outcome);

    mutable std::mutex mutex;
    std::string path;
    PreferenceEntries values;
    std::map<std::string, std::string> leftOut;  // key -> JSON text of entries Open could not take
    PreferenceChanges changes;                   // since the last save was asked for
    bool disabled = false;
    std::string openedText;  // the file as Open read it
    std::string asideName;   // the copy (or the moved file) Open or KeepCopyAside made
    std::optional<size_t> failAfter;
    std::recursive_mutex delivering;  // outcomes are handed out one at a time, in order
    PreferenceWriter writer;          // last: its thread stops before the rest goes
};

}  // namespace engine
