#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Ref.h"

namespace engine {

class Component;

// Runs every started routine; owned by the engine loop. Each routine belongs to a component and
// is stopped when that component's object is deactivated or destroyed.
class RoutineScheduler {
public:
    static RoutineScheduler& Get();

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // Resumes the routines whose wait of this kind has come due.
    void Resume(WaitKind kind);
    void Clear();

private:
    struct Entry {
        uint64_t id;
        Routine::Handle handle;
        Component* owner;
        Ref<Component> ownerRef;
        bool stopped = false;
    };
    void Step(Entry& entry);
    void Compact();
    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 1;
    int resumeDepth = 0;
};

}  // namespace engine
