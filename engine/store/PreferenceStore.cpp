/*
 * Keeps preferences in memory, loads them from prefs.json and passes edits on to be saved. Opening
 * fills `values`, sets aside what it cannot use and gives the writer its own copy of the entries;
 * from then on an edit goes both into `values` and into `changes`. A save request hands `changes`
 * to the writer, and its outcome comes back through DeliverFinished, which logs the error and runs
 * the callbacks. `mutex` guards the entries, while `delivering` keeps the outcomes in order.
 */
#include "engine/store/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/app/EngineState.h"
#include "engine/app/JsonNesting.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

PreferenceStore& PreferenceStore::Get() {
    static PreferenceStore instance;
    return instance;
}

namespace {
// Registered during static initialization. The lambda calls Get only when a reset runs, so
// registering does not itself construct the store.
const int _reset = EngineState::AddReset([] { PreferenceStore::Get().ForgetFinished(); });
}

void PreferenceStore::Open(const std::string& folder, const std::string& readOnlyBecause) {
    // Must come before the lock: Flush runs `done` callbacks, and one that reads or sets a
    // preference would deadlock on `mutex`, which is not recursive.
    Flush();
    std::lock_guard lock(mutex);
    OpenLocked(folder, readOnlyBecause);
    changes = {};
    // The writer's own copy: paid once here, where the whole file has just been read anyway.
    writer.Reset(path, values);
}

// Runs with `mutex` held. State from the previous folder is cleared first, because the early
// returns below leave the store with whatever has been set up to that point.
void PreferenceStore::OpenLocked(const std::string& folder, const std::string& readOnlyBecause) {
    values.clear();
    leftOut.clear();
    disabled = false;
    openedText.clear();
    asideName.clear();
    path = (fs::path(folder) / "prefs.json").string();
    // Returns void, so `return saveOff(...)` both turns saving off and ends the opening. Getters
    // and setters go on working in memory.
    auto saveOff = [&](const std::string& why) {
        disabled = true;
        Log::Error("Progress will not be saved in this run: " + why);
    };

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return saveOff("the data folder '" + folder + "' cannot be created: " + ec.message());
    if (!fs::is_directory(folder, ec))
        return saveOff("the data folder '" + folder + "' cannot be used: " + (ec ? ec.message() : "it is not a folder"));
    // A folder that can be read but not written (a read-only mount) still gives the saved progress.
    bool readOnly = !readOnlyBecause.empty();
    // A given reason skips the access check, so only one message is logged. Write and search
    // permission are both needed to create and rename files inside a folder.
    if (readOnly) saveOff(readOnlyBecause);
    else if ((readOnly = ::access(folder.c_str(), W_OK | X_OK) != 0))
        saveOff("the data folder '" + folder + "' cannot be written: " + Reason(errno));

    std::string tmp = path + ".tmp";
    // The empty branch keeps a read-only run from deleting a temporary file that another process
    // may be writing.
    if (readOnly) {
    } else if (::unlink(tmp.c_str()) == 0) {
        Log::Info("Removed '" + tmp + "', left by a run that ended while saving");
    } else if (errno != ENOENT) {
        Log::Warning("Cannot remove the stale '" + tmp + "': " + Reason(errno));
    }

    std::string text, readError;
    bool missing = false;
    if (!SafeFile::Read(path, SafeFile::PREFERENCES_CAP, text, readError, SafeFile::Links::FOLLOW, &missing)) {
        // No file yet is the normal first run: the store starts empty with saving still on.
        if (missing) return;
        // Not a file one can read (a FIFO, a device, a folder, far too large): nothing is moved or
        // written over, the player's file may be behind it.
        return saveOff("the preference file cannot be read: " + readError);
    }

    // Kept even if parsing fails below, since KeepCopyAside writes its copy from this text.
    openedText = text;

    // A member nesting deeper than any preference would is left out on its own; the rest is kept.
    std::vector<std::string> deepKeys;
    nlohmann::json j;
    std::string problem;
    if (!ParseJson(text, j, problem, JSON_MAX_NESTING, &deepKeys)) problem = "it is " + problem;
    else if (!j.is_object()) problem = "it is not a JSON object";
    if (!problem.empty()) {
        if (readOnly) {
            Log::Warning("Preference file '" + path + "' cannot be read (" + problem +
                         "); starting with empty preferences");
            return;
        }
        std::string reason;
        // Moving the file out of the way frees its name, so the next save cannot overwrite the
        // unreadable content.
        std::string aside = MoveAside(false, reason);
        if (aside.empty())
            return saveOff("'" + path + "' cannot be read (" + problem + ") and cannot be moved aside: " + reason);
        asideName = aside;
        Log::Warning("Preference file '" + path + "' was set aside as '" + aside + "' because " + problem +
                     "; starting with empty preferences");
        return;
    }

    std::string names, deepNames;
    size_t odd = 0;
    // Names at most ten keys: with 12 of them the message lists ten and ends in "and 2 more".
    for (size_t i = 0; i < deepKeys.size() && i < 10; ++i) deepNames += (i ? ", '" : "'") + deepKeys[i] + "'";
    if (deepKeys.size() > 10) deepNames += " and " + std::to_string(deepKeys.size() - 10) + " more";
    for (auto& [key, value] : j.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
            continue;
        }
        if (value.is_number_integer()) {
            // Unsigned values are compared as unsigned, since 18446744073709551615 read as a
            // signed 64-bit number would become -1 and seem to fit. 2147483647 is kept, while
            // 2147483648 falls through to `leftOut`.
            bool fits = value.is_number_unsigned() ? value.get<unsigned long long>() <= INT32_MAX
                                                   : value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX;
            if (fits) {
                values[key] = value.get<int>();
                continue;
            }
        }
        // Kept as compact JSON for GetText. These entries are not part of `values`, so the writer
        // never gets them and the next save drops them from the file.
        leftOut[key] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (++odd <= 10) names += (names.empty() ? "'" : ", '") + key + "'";
    }
    if (odd > 10) names += " and " + std::to_string(odd - 10) + " more";
    if (odd == 0 && deepKeys.empty()) return;
    std::string what;
    if (odd > 0) what = "the entries " + names + " hold neither a text nor a whole number";
    if (!deepKeys.empty())
        what += (what.empty() ? "the entries " : ", and the entries ") + deepNames + " nest deeper than " +
                std::to_string(JSON_MAX_NESTING) + " levels";
    if (readOnly) {
        Log::Warning("Preference file '" + path + "': " + what + " and are left out");
        return;
    }
    std::string reason;
    // Copies rather than moves, as the readable entries stay in use and prefs.json remains their
    // file until a save replaces it.
    std::string copy = MoveAside(true, reason);
    asideName = copy;
    if (copy.empty())
        return saveOff("in '" + path + "' " + what + ", and the file cannot be copied aside: " + reason);
    Log::Warning("Preference file '" + path + "': " + what + " and are left out; the original file was copied to '" +
                 copy + "'");
}

// Renames (or copies) the store file to a free prefs.json.bad-<time>[-n]; the new name, or empty
// with the system's reason.
std::string PreferenceStore::MoveAside(bool copy, std::string& reason) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // For a time of 500 the names tried end in .bad-500, .bad-500-2 and so on up to .bad-500-99.
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".bad-" + std::to_string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
        std::error_code probe, ec;
        // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
        if (fs::exists(fs::symlink_status(aside, probe))) continue;
        if (copy) {
            // With copy_options::none an existing target is an error, not an overwrite; the
            // file_exists test below then moves on to the next name.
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

// Writes the text held in memory instead of copying prefs.json, because a save since Open may
// already have replaced that file.
std::string PreferenceStore::KeepCopyAside(std::string& reason) {
    std::lock_guard lock(mutex);
    // One copy per Open is enough: it holds the whole file, so it serves whichever entry the
    // caller could not read.
    if (!asideName.empty()) return asideName;
    if (path.empty() || openedText.empty()) {
        reason = "no file was read";
        return "";
    }
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".bad-" + std::to_string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
        // Never through a link, never over a file already there.
        int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            reason = Reason(errno);
            return "";
        }
        bool ok = true;
        // A write may take only part of the text. With 5000 bytes and a first write of 4096,
        // `done` becomes 4096 and the next pass writes the remaining 904; an interrupted call
        // repeats from the same offset.
        for (size_t done = 0; ok && done < openedText.size();) {
            ssize_t wrote = ::write(fd, openedText.data() + done, openedText.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) ok = false;
            else done += static_cast<size_t>(wrote);
        }
        if (ok && ::fsync(fd) != 0) ok = false;
        // Read errno before close and unlink, either of which may change it.
        if (!ok) reason = Reason(errno);
        ::close(fd);
        // A partial copy is removed and `asideName` stays empty, so a later call can try again.
        if (!ok) {
            ::unlink(aside.c_str());
            return "";
        }
        asideName = aside;
        return aside;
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
    // There is no conversion between types: an entry holding the number 5 gives the fallback here,
    // while GetText gives "5".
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
    // `values` is searched first, so a value set after Open hides the old text kept in `leftOut`
    // under the same key.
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
    // A later edit of the same key replaces this one, so a save carries one change per key however
    // often it was set.
    changes.entries[key] = value;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex);
    values[key] = value;
    changes.entries[key] = value;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex);
    // An empty optional tells the writer to erase the key. Deleting an absent key records nothing
    // and so causes no write in SaveIfChanged.
    if (values.erase(key) > 0) changes.entries[key] = std::nullopt;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    if (values.empty()) return;
    values.clear();
    // Earlier edits are pointless once everything is cleared. Keys set afterwards are recorded
    // anew, and the writer applies them after the clearing.
    changes = {};
    changes.clears = true;
}

void PreferenceStore::FailNextWriteAfter(std::optional<size_t> bytes) {
    std::lock_guard lock(mutex);
    failAfter = bytes;
}

void PreferenceStore::SaveInBackground(Done done) {
    std::lock_guard lock(mutex);
    AskLocked(std::move(done), true);
}

// The caller holds `mutex` until the job is queued, so jobs enter the queue in the order their
// changes were taken.
void PreferenceStore::AskLocked(Done done, bool background) {
    PreferenceWriter::Job job;
    if (path.empty()) {
        job.refused = true;
        job.error = "Preferences not saved: no data folder was opened";
    } else if (disabled) {
        // `error` stays empty, so delivery logs nothing more but still calls `done` with false. A
        // refused job leaves `changes` untouched.
        job.refused = true;  // said once when the store was opened
    } else {
        // Only what changed goes over: the writer applies it to its own copy of the entries.
        job.changes = std::exchange(changes, {});
        job.failAfter = std::exchange(failAfter, std::nullopt);
    }
    job.done = std::move(done);
    writer.Ask(std::move(job), background);
}

bool PreferenceStore::Save() {
    // Shared with the callback, so the flag lives as long as either side needs it.
    auto saved = std::make_shared<bool>(false);
    {
        std::lock_guard lock(mutex);
        AskLocked([saved](bool ok) { *saved = ok; }, false);  // written below, on this thread
    }
    // Called after `mutex` is released. If another thread took this outcome, Flush waits on
    // `delivering` until that thread's callbacks have run, so the flag is set before it is read.
    Flush();
    return *saved;
}

bool PreferenceStore::SaveIfChanged() {
    Flush();
    {
        std::lock_guard lock(mutex);
        // Changes from a failed write have already left `changes`, so the writer's flag is what
        // shows that the file is behind. The Flush above makes that flag cover writes that were
        // still under way.
        if (changes.empty() && !writer.LastWriteFailed()) return true;
    }
    return Save();
}

void PreferenceStore::Flush() { DeliverFinished(true); }

void PreferenceStore::DeliverFinished(bool wait) {
    // Without a writer thread (a platform without them) the writes happen here.
    if (wait || writer.WritesInline()) writer.Wait();
    // Recursive, so a `done` callback may itself call Save or Flush; the nested call then delivers
    // the later outcomes.
    std::lock_guard lock(delivering);
    while (std::optional<PreferenceWriter::Outcome> outcome = writer.NextOutcome()) {
        if (!outcome->error.empty()) Log::Error(outcome->error);
        SaveCompleted(*outcome);
        for (auto& done : outcome->done) done(outcome->ok);
    }
}

void PreferenceStore::SaveCompleted(const PreferenceWriter::Outcome&) {
    // Everything that must follow a finished save (successful or not) goes here.
}

void PreferenceStore::ForgetFinished() {
    // Released first, since Wait would otherwise block on saves that a hold keeps in the queue.
    writer.Hold(false);
    writer.Wait();
    std::lock_guard lock(delivering);
    // Outcomes are dropped without logging their errors or calling `done`.
    while (writer.NextOutcome()) {}
}

}  // namespace engine
