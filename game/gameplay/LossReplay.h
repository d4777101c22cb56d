#pragma once
#include <deque>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

// The last moments of a drive, shown again on the fail card: where the vehicle and each cargo item
// were at every physics step, kept for the last SECONDS, and drawn again from those placements
// alone (still copies of their looks moved along the record; nothing is simulated a second time).
// The replay ends on the picture the loss left, and holds it.
class LossReplay {
public:
    // How much of the drive is kept and shown, and the pause on the last picture before it plays
    // again.
    static constexpr float SECONDS = 3.6f;
    static constexpr float HOLD_SECONDS = 1.4f;

    // A new drive of `objects` (the vehicle first, then its cargo).
    void Begin(std::vector<engine::GameObject*> objects);
    // One physics step: each object's placement now.
    void Record(float step);
    // The drive is over: from now on the objects are drawn by the still copies given (one for each
    // object, in the order of Begin; nullptr for none), which stand where the objects are now.
    // `hidden` (the straps' lines) are switched off while the past plays.
    void Freeze(const std::vector<engine::GameObject*>& stills, std::vector<engine::Renderer*> hidden);
    // Time into the replay (looping: the past, then the hold); false when there is nothing to show
    // (no record, or the copies went with their level).
    bool Show(float time);
    bool Frozen() const { return !stills.empty(); }
    float Length() const { return float(frames.size()) * stepSeconds; }
    // The replay is drawing the past (not holding the last picture).
    bool Playing() const { return playing; }
    void Clear();

private:
    struct Placement {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
    };
    std::vector<engine::Ref<engine::GameObject>> objects;
    std::deque<std::vector<Placement>> frames;
    float stepSeconds = 0.02f;
    struct Still {
        engine::Ref<engine::GameObject> copy;
        Placement now;  // where the object stood when it was copied
    };
    std::vector<Still> stills;
    std::vector<engine::Ref<engine::Renderer>> hidden;
    bool playing = false;
};
