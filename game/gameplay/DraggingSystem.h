#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Camera;
struct Ray;
}  // namespace engine
class BuckleBehavior;
class ClipProperties;
class GameController;

// Picks up clips under the pointer, drags them over the drag surface while their anchor turns to
// face them, and drops them into a free buckle (or sends them back). One per main scene.
class DraggingSystem : public engine::Component {
public:
    // Every ray reaches at most this far from the camera.
    static constexpr float RAY_DISTANCE = 100;
    // How much longer than its chain the path over the load to a held clip may be: the joints give
    // this much over the whole rope (a rope is fitted a little short of its buckle, so the clip
    // pulls it straight), never enough to pull the chain through a strap guide.
    static constexpr float ROPE_GIVE = 0.3f;

    bool canDrag = false;
    bool draggingClip = false;
    engine::Ref<ClipProperties> currentClip;
    glm::vec3 initPoint{0};
    engine::Ref<engine::Camera> MainCamera;
    bool playing = false;
    std::vector<engine::Ref<engine::GameObject>> clips;
    engine::Ref<GameController> gameController;  // scene data

    // Switches pointer handling on or off. Switching off also forgets that the level was armed;
    // switching on drops whatever hold is left from before (its clip may belong to a level that
    // is gone).
    virtual void CanDrag(bool can);
    // Every clip back to its resting place.
    virtual void ResetAll();

    // Signed angle in degrees from world up to `v` about the world z axis: the unsigned angle
    // between the two (0..180), negative when up x v points along -z. 0 for a zero vector.
    static float AngleFromUp(const glm::vec3& v);
    // Hit areas: every clip and every buckle answers a press within its drawn rectangle grown to
    // a fingertip across (TouchTargets), the nearer centre taking a point two areas share.
    // The clip whose hit area holds the screen point `pointer` (nullptr: none).
    static ClipProperties* ClipAt(glm::vec2 pointer, const engine::Camera& camera);
    // The buckle whose hit area holds `pointer`, free or not (nullptr: none).
    static BuckleBehavior* BuckleAt(glm::vec2 pointer, const engine::Camera& camera);
    // The free buckle that catches a clip let go with the pointer at `pointer`; nullptr when the
    // clip would be sent back (no buckle there, or an occupied one).
    static BuckleBehavior* CatchingBuckle(glm::vec2 pointer, const engine::Camera& camera);
    // The free buckle that would catch the held clip if it were let go now (nullptr: none, or no
    // clip held). Found on every move frame, with the same hit areas as the drop.
    BuckleBehavior* BuckleUnderHeldClip() const { return draggingClip ? underHeld.Get() : nullptr; }

    void Start() override;
    void Update() override;

private:
    bool PickUp(glm::vec2 pointer);
    // The held clip to where the ray meets the drag surface (or the surface's nearest edge when
    // it misses), no farther from the anchor than its rope reaches; clip and anchor face each other.
    void MoveHeld(const engine::Ray& ray, glm::vec2 pointer);
    void Drop(glm::vec2 pointer);

    float heldReach = 0;  // how far the held clip may be from its anchor (0: no limit)
    float heldLength = 0; // how long the taut path from the anchor over the load to the clip may be
    engine::Ref<BuckleBehavior> underHeld;
};
