#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/scene/Ref.h"
#include "game/autoplay/InputScript.h"
#include "game/autoplay/PointerGestures.h"

// Plays many input plans of one level in one run (--plans FILE: one plan a line, a JSON array of
// script actions). All plans start as one game; where their actions part (a different drag, or the
// same drag later), the process forks at that frame and each branch goes on with its own plans, so
// every plan sees exactly the frames it would see in a run of its own, and the frames before the
// branch are played once for all of them. A branch stops as soon as its outcome is certain: the
// level ended, or an item touched the road early enough in the drive that the loss will be reported
// before the drive's time is up (with wholeDrives, a branch plays on until the level ends). Each
// plan's result is printed on stdout as one JSON object:
//   {"plan":3,"outcome":"Lost","driving":2.4,"down":3.1,"item":"Cargo1","stretch":1.012}
// (plan: its line among the plans, counting from 0; driving/down: the trace's times of the start of
// the drive and of the first item on the road, present when they happened; stretch: the longest
// any strap was drawn in a frame of the drive played, as a multiple of its rope, present once the
// drive began).
class SpringBoneSpawner;

class PlanRunner : public engine::EngineSystem {
public:
    struct Plan {
        std::vector<ScriptAction> actions;  // in time order
    };
    // Reads the plans; on a bad line returns nothing and sets `error` to "FILE line N: why".
    static std::optional<std::vector<Plan>> Parse(const std::string& text, const std::string& fileName, std::string& error);
    static std::optional<std::vector<Plan>> Load(const std::string& path, std::string& error);

    explicit PlanRunner(std::vector<Plan> plans, bool wholeDrives = false);
    ~PlanRunner() override;
    PlanRunner(const PlanRunner&) = delete;
    PlanRunner& operator=(const PlanRunner&) = delete;
    int Order() const override { return 40; }  // where a single script plays
    void OnFrameStart() override;
    void OnFrameEnd() override;  // measures the drawn straps

    // True once this branch's outcome is known (checked after each frame).
    bool OutcomeCertain() const;
    // Prints the result of every plan of this branch.
    void Report() const;
    // True in a branch forked off the first process: it ends with _exit after Report, since the
    // threads its destructors would join stayed behind in the parent.
    bool IsBranch() const { return branch; }

private:
    static bool Same(const ScriptAction& a, const ScriptAction& b);
    void Fire(const ScriptAction& a);
    void OnTraceLine(const std::string& line);

    // A strap's rope: its chain, or as long as the ratchet pulled it over the load when buckled.
    static float RopeOf(const SpringBoneSpawner& strap);

    std::vector<Plan> plans;
    bool wholeDrives = false;
    std::vector<size_t> group;  // the plans this process plays; they share actions [0, next)
    size_t next = 0;
    bool branch = false;
    PointerGestures gestures;
    // What the trace said so far (its rounded times).
    std::optional<double> drivingAt, downAt;
    std::string downItem, endState;
    // Each strap's rope as it was when the drive began, and the longest drawn strap / rope since.
    std::vector<std::pair<engine::Ref<SpringBoneSpawner>, float>> rope;
    std::optional<float> stretch;
};
