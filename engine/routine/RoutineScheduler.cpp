/*
 * Drives coroutines through the frame by matching each one's recorded wait against the phase being
 * resumed. A co_await goes through await_transform, which stores the wait kind and a starting mark
 * in the promise; Resume later compares that mark with the frame count, game time or a phase
 * counter and steps the routines that are due. Stopping only marks an entry, and Compact destroys
 * marked coroutines once resumeDepth is back to zero, so a coroutine is not freed while it is
 * running.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/app/Time.h"

namespace engine {

namespace {
// Completed resume phases of each kind; a wait begun during phase n resumes in phase n + 1.
uint64_t _fixedPhases = 0;
uint64_t _endPhases = 0;
}  // namespace

std::suspend_always Routine::promise_type::await_transform(const WaitForSeconds& w) {
    waitKind = WaitKind::Seconds;
    resumeAt = Time::timeAsDouble + static_cast<double>(w.seconds);
    waitFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForNextFrame) {
    waitKind = WaitKind::NextFrame;
    waitFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForFixedUpdate) {
    waitKind = WaitKind::FixedUpdate;
    // If the counter reads 4 here, the next fixed Resume raises it to 5, and 5 > 4 is due; a wait
    // begun during that phase records 5 and holds until 6.
    waitFrame = _fixedPhases;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    waitKind = WaitKind::EndOfFrame;
    waitFrame = _endPhases;
    return {};
}

RoutineScheduler& RoutineScheduler::Get() {
    static RoutineScheduler instance;
    return instance;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner, std::shared_ptr<const bool> ownerAlive) {
    if (!routine.Valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId++;
    entry->handle = routine.Release();
    entry->owner = owner;
    entry->ownerAlive = std::move(ownerAlive);
    // Entries are held by pointer, so raw stays valid when the routine starts others and the
    // vector grows.
    Entry* raw = entry.get();
    entries.push_back(std::move(entry));
    // Taken before Compact, which may free an entry that finished in its first step.
    RoutineHandle handle{raw->id};
    Step(*raw);
    if (resumeDepth == 0) Compact();
    return handle;
}

void RoutineScheduler::Step(Entry& entry) {
    ++resumeDepth;
    entry.handle.promise().waitKind = WaitKind::None;
    entry.handle.resume();
    --resumeDepth;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::Error("Routine failed");
        }
        promise.error = nullptr;
        entry.stopped = true;
    }
    if (entry.handle.done()) entry.stopped = true;
}

// A routine may stop itself this way: it runs on to its next suspension and is not resumed again.
void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries)
        if (e->id == handle.id) e->stopped = true;
}

// A null owner matches the routines that were started without one.
void RoutineScheduler::StopAllOf(const void* owner) {
    for (auto& e : entries)
        if (e->owner == owner) e->stopped = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : entries)
        if (e->id == handle.id) return !e->stopped;
    return false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](auto& e) { return !e->stopped; }));
}

void RoutineScheduler::Resume(WaitKind kind) {
    if (kind == WaitKind::FixedUpdate) ++_fixedPhases;
    if (kind == WaitKind::EndOfFrame) ++_endPhases;
    size_t count = entries.size();  // routines started during this phase wait for the next one
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries[i];
        if (e.stopped) continue;
        if (e.ownerAlive && !*e.ownerAlive) {
            e.stopped = true;
            continue;
        }
        auto& p = e.handle.promise();
        bool due = false;
        switch (kind) {
            case WaitKind::NextFrame:
                due = p.waitKind == WaitKind::NextFrame && Time::frameCount > p.waitFrame;
                break;
            case WaitKind::Seconds:
                // The frame test makes even a zero-second wait last until a later frame; the small
                // tolerance accepts a clock that rounding left just short of resumeAt.
                due = p.waitKind == WaitKind::Seconds && Time::frameCount > p.waitFrame &&
                      Time::timeAsDouble >= p.resumeAt - 1e-7;
                break;
            case WaitKind::FixedUpdate:
                due = p.waitKind == WaitKind::FixedUpdate && _fixedPhases > p.waitFrame;
                break;
            case WaitKind::EndOfFrame:
                due = p.waitKind == WaitKind::EndOfFrame && _endPhases > p.waitFrame;
                break;
            case WaitKind::None:
                break;
        }
        if (due) Step(e);
    }
    // A call made from inside a routine leaves the cleanup to the outermost one, whose loop may
    // still be indexing entries.
    if (resumeDepth == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries, [](const std::unique_ptr<Entry>& e) {
        if (!e->stopped) return false;
        e->handle.destroy();
        return true;
    });
}

void RoutineScheduler::Clear() {
    for (auto& e : entries) e->stopped = true;
    if (resumeDepth == 0) Compact();
}

}  // namespace engine
