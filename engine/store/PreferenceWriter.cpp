/*
 * Queues save jobs, merges their changes into a private copy of the entries and writes that copy
 * out as JSON. Ask adds a job; the background thread in Loop or a caller in WaitLocked then takes
 * it, and both go through WriteQueued. `asked` and `written` count jobs and tell waiters when they
 * are done, and `busy` lets one thread write at a time. Results queue up in `outcomes` until
 * NextOutcome takes them.
 */
#include "engine/store/PreferenceWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/app/SafeFile.h"

namespace engine {

namespace {

// A JSON string literal; bytes that are not UTF-8 become U+FFFD instead of failing the save.
void AppendQuoted(std::string& out, const std::string& text) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The file's text: the same layout as nlohmann's dump(2) of the object, built in one pass.
std::string Serialize(const PreferenceEntries& values) {
    // The loop below would put a line break between the braces of an empty object, which dump(2)
    // does not.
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

void Apply(PreferenceEntries& entries, PreferenceChanges& changes) {
    // Clearing comes first, because the recorded entries were set after it. Values are moved out,
    // so a set of changes can be applied only once.
    if (changes.clears) entries.clear();
    for (auto& [key, value] : changes.entries) {
        if (value) entries.insert_or_assign(key, std::move(*value));
        else entries.erase(key);
    }
}

}  // namespace

PreferenceWriter::~PreferenceWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        // A hold left on would keep CanStart false, and the join below would never return while
        // jobs are queued.
        held = false;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    Wait();  // when there was no thread
}

void PreferenceWriter::Reset(const std::string& newPath, PreferenceEntries newEntries) {
    std::unique_lock lock(mutex);
    // Waiting also ensures nobody is using `path` and `entries`, which a write reads without the
    // lock.
    WaitLocked(lock);  // and keep the lock: no save slips in between
    path = newPath;
    entries = std::move(newEntries);
    outcomes.clear();
    lastFailed = false;
}

void PreferenceWriter::Ask(Job job, bool background) {
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(job));
        ++asked;
        // A job not meant for the background starts no thread; it stays queued until someone waits
        // or a running thread takes it.
        if (background && !thread.joinable() && !noThread) {
            try {
                thread = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                noThread = true;  // the writes happen in Wait
            }
        }
    }
    wake.notify_all();
}

void PreferenceWriter::Wait() {
    std::unique_lock lock(mutex);
    WaitLocked(lock);
}

void PreferenceWriter::WaitLocked(std::unique_lock<std::mutex>& lock) {
    // With `asked` at 5 and `written` at 3, the caller writes the queued jobs itself, or sleeps
    // while another thread is writing or the writer is held.
    while (written < asked) {
        if (CanStart()) WriteQueued(lock);
        else wake.wait(lock);
    }
}

std::optional<PreferenceWriter::Outcome> PreferenceWriter::NextOutcome() {
    std::lock_guard lock(mutex);
    if (outcomes.empty()) return std::nullopt;
    Outcome out = std::move(outcomes.front());
    outcomes.pop_front();
    return out;
}

bool PreferenceWriter::LastWriteFailed() const {
    std::lock_guard lock(mutex);
    return lastFailed;
}

uint64_t PreferenceWriter::WriteCount() const {
    std::lock_guard lock(mutex);
    return writes;
}

bool PreferenceWriter::WritesInline() const {
    std::lock_guard lock(mutex);
    return noThread;
}

void PreferenceWriter::Hold(bool hold) {
    {
        std::lock_guard lock(mutex);
        held = hold;
    }
    wake.notify_all();
}

void PreferenceWriter::Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
        // Stopping alone does not end the loop: the queue must be empty too, so pending saves are
        // written first.
        wake.wait(lock, [&] { return CanStart() || (stopping && queue.empty()); });
        if (CanStart()) WriteQueued(lock);
        else return;
    }
}

void PreferenceWriter::WriteQueued(std::unique_lock<std::mutex>& lock) {
    // Set before the lock is released, this keeps other threads away from `path` and `entries`
    // during the write.
    busy = true;
    // A refused save is not written; the saves queued behind a write are written as one.
    std::vector<Job> batch;
    const bool refused = queue.front().refused;
    // Two normal jobs followed by two refused ones make three batches: the normal pair together,
    // then each refused job alone with its own error.
    while (!queue.empty() && queue.front().refused == refused && (batch.empty() || !refused)) {
        batch.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    lock.unlock();

    Outcome out;
    std::optional<size_t> failAfter;
    for (Job& job : batch) {
        if (job.done) out.done.push_back(std::move(job.done));
        if (job.failAfter) failAfter = job.failAfter;
        if (!refused) Apply(entries, job.changes);
    }
    if (refused) out.error = batch.front().error;
    else out.ok = WriteFile(Serialize(entries), failAfter, out.error);
    // Taken before the batch is cleared, because `written` must grow by the number of jobs, not of
    // writes.
    const size_t count = batch.size();
    // The changes are let go here, off the caller's thread: freeing a large store takes time too.
    batch.clear();

    lock.lock();
    if (!refused) {
        ++writes;
        lastFailed = !out.ok;
    }
    // Queued under the same lock that raises `written`, so a thread returning from Wait finds the
    // outcome ready.
    outcomes.push_back(std::move(out));
    written += count;
    busy = false;
    wake.notify_all();
}

bool PreferenceWriter::WriteFile(const std::string& text, std::optional<size_t> failAfter, std::string& error) {
    if (SafeFile::Write(path, text, error, failAfter)) return true;
    error = "Preferences not saved: " + error;
    return false;
}

}  // namespace engine
