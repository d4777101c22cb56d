#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

// Runs every started routine; owned by the engine loop. Each routine belongs to an owner (a
// component, which stops its routines when its object is deactivated or destroyed).
class RoutineScheduler {
public:
    static RoutineScheduler& Get();

    // `owner` names who the routine belongs to (for StopAllOf); once `ownerAlive` reads false the
    // routine ends without being resumed again.
    RoutineHandle Start(Routine routine, const void* owner = nullptr, std::shared_ptr<const bool> ownerAlive = nullptr);
    void Stop(RoutineHandle handle);
    void StopAllOf(const void* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // Resumes the routines whose wait of this kind has come due.
    void Resume(WaitKind kind);
    void Clear();

private:
    struct Entry {
        uint64_t id;
        Routine::Handle handle;
        const void* owner;
        std::shared_ptr<const bool> ownerAlive;
        bool stopped = false;
    };
    void Step(Entry& entry);
    void Compact();
    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 1;
    int resumeDepth = 0;
};

}  // namespace engine
