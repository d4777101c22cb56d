#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace engine {

using PreferenceValue = std::variant<std::string, int>;
using PreferenceEntries = std::map<std::string, PreferenceValue>;

// What changed in the store since the last save was asked for: key -> its new value, or nothing
// for a removed key; `clears`: every entry was removed before those.
struct PreferenceChanges {
    bool clears = false;
    std::map<std::string, std::optional<PreferenceValue>> entries;
    bool empty() const { return !clears && entries.empty(); }
};

// Writes the preference file off the caller's thread. It keeps its own copy of the entries as of
// the last save asked for, so asking for a save hands over only the changes (no copy of a large
// store on the caller's thread); turning them into text and writing the file (SafeFile::Write:
// temporary file never opened through a link, sync, rename) happens on the writer's thread.
//
// Saves are written in the order they were asked for. Saves asked for while a write is under way
// are folded into the next write, which holds the newest entries; an older state never replaces a
// newer one. Each write's outcome waits in a queue, in order, until the store takes it
// (NextOutcome) on its own thread. When no thread can be started (a platform without them), the
// writes happen in Wait. Every method is safe to call from any thread.
class PreferenceWriter {
public:
    using Done = std::function<void(bool ok)>;

    struct Job {
        PreferenceChanges changes;
        bool refused = false;  // nothing is written; the outcome is a failure with `error`
        std::string error;
        std::optional<size_t> failAfter;  // test hook: the write fails after this many bytes
        Done done;
    };
    struct Outcome {
        bool ok = false;
        std::string error;  // for the log; empty when already said
        std::vector<Done> done;
    };

    PreferenceWriter() = default;
    PreferenceWriter(const PreferenceWriter&) = delete;
    PreferenceWriter& operator=(const PreferenceWriter&) = delete;
    // Writes whatever was asked for, then stops its thread.
    ~PreferenceWriter();

    // Starts over on the file at `path`, which holds `entries`: waits for the writes asked for
    // before and drops their outcomes if nobody took them.
    void Reset(const std::string& path, PreferenceEntries entries);
    // Queues a save. `background`: the writer's thread writes it (started on first need); otherwise
    // whoever waits next writes it, unless the thread gets there first.
    void Ask(Job job, bool background);
    // Returns once everything asked for so far is written (writing it on this thread when the
    // writer's thread is not at it).
    void Wait();
    // The outcome of the oldest finished write nobody has taken yet.
    std::optional<Outcome> NextOutcome();
    // Whether the last write failed (so the file is behind the entries).
    bool LastWriteFailed() const;
    // How many times the file has been written, failed writes included (tests, benchmarks).
    uint64_t WriteCount() const;
    // True where no thread can be started (a platform without them): saves asked for in the
    // background are then written by the next Wait.
    bool WritesInline() const;
    // Test hook: while held, queued saves are not written (so later ones pile up behind them).
    void Hold(bool hold);

private:
    void Loop();
    void WaitLocked(std::unique_lock<std::mutex>& lock);
    bool CanStart() const { return !busy && !held && !queue.empty(); }
    // Takes the saves queued, writes them as one and queues the outcome; `lock` is held on entry
    // and exit, released while writing.
    void WriteQueued(std::unique_lock<std::mutex>& lock);
    bool WriteFile(const std::string& text, std::optional<size_t> failAfter, std::string& error);

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::deque<Outcome> outcomes;
    uint64_t asked = 0, written = 0, writes = 0;
    bool busy = false, held = false, stopping = false, lastFailed = false;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    bool noThread = true;  // a browser build without threads writes at the end of the frame
#else
    bool noThread = false;
#endif
    std::thread thread;
    // Touched only by whoever is writing (busy), or while nothing is.
    std::string path;
    PreferenceEntries entries;
};

}  // namespace engine
