#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/gameplay/StrapHold.h"

namespace engine {
class Collider;
class Template;
}

// Builds a strap's rope when the strap is created: `length` + 1 bones made from `connector`, jointed
// in a chain from the anchor (first child) to the pivot (second child). Keeps the drawn points up to
// date every physics step and removes the bones with the strap.
class SpringBoneSpawner : public engine::Component {
public:
    // Bones start this far along world x from the strap object.
    static constexpr float BONE_SPAWN_OFFSET = 0.05f;

    float ropeOffset = 1.0f;  // drawn line lies this far along world -z from the bones; reset to 1 when built
    engine::Ref<engine::GameObject> anchor;
    engine::Ref<engine::GameObject> pivot;
    std::shared_ptr<const engine::Template> connector;  // scene data
    int length = 0;                                      // scene data: bones - 1
    static constexpr int MAX_LENGTH = 200;               // far beyond any real strap; longer is refused
    std::vector<glm::vec3> pos;
    std::vector<engine::Ref<engine::GameObject>> bones;  // [0] anchor, then the bones from its side

    // With a parent: the anchor and every bone become kinematic children of it (the rope rides
    // rigidly). With none: the bones (not the anchor) become free top-level bodies again.
    void SetKinematicSpringBone(engine::Transform* parent);
    // A strap left out of its buckle when the vehicle sets off holds nothing: its bones stop being
    // connectors, so cargo that brushes the hanging rope is not locked by it.
    void HoldNothing();

    // How far the pivot can be from the anchor with the rope drawn straight: the joint links of the
    // chain laid end to end in the strap's plane.
    float Reach() const;

    // Pulls the strap tight, as its ratchet does once the clip is in a buckle: the bones are laid
    // along the shortest path from the anchor to the clip that passes over every strap guide of the
    // vehicle (the upper hull of the guides' top corners in the strap's plane, kept one bone radius
    // clear), evenly spaced and at rest. Where the rope lies then depends only on the anchor, the
    // clip and the load, never on how the clip was dragged there or on the frame rate. They are
    // kept there (each frame) while the clip stays in its buckle.
    void PullTight();
    // The path PullTight lays the bones' centres on, from the anchor's joint to the clip's.
    std::vector<glm::vec3> TautPath() const;
    // Length of that path if the clip stood at `clipAt` (same rotation), and the chain's own
    // length between its end joints: a held clip keeps the first within about the second.
    float TautLengthWithClipAt(const glm::vec3& clipAt) const;
    float ChainLength() const;
    // Lays the bones as the rope hangs at rest between the anchor and the clip (a catenary of the
    // rope's length in the strap's plane).
    void Hang();

    // The clip has been moved by hand this frame: at the end of the frame the rope is laid to it
    // (see LateUpdate). Call each frame the clip is carried.
    void Carry() { carried = true; }
    // How long the rope takes to ease from the shape it had into the one it is laid in.
    static constexpr float EASE_SECONDS = 0.12f;

    // `pos` as it would be from where the bones are now, ending at the clip's end of the rope
    // rather than at the last bone: what is drawn each frame, so the strap stays on a clip that
    // has been moved since the last physics step.
    std::vector<glm::vec3> DrawnPoints() const;
    // What the player sees of the strap, drawn `halfWidth` thick: a buckled strap lies on the tops
    // of the items it holds and stands off the ones it misses (StrapHold::LyingPath); once the
    // vehicle has let go of the rope, it falls from where it was drawn into the rope hanging from
    // the anchor to the clip, resting on the deck where it reaches it; otherwise DrawnPoints.
    // `contacts`, when given, receives the stretches where it lies on a held item's top.
    std::vector<glm::vec3> DrawnStrap(float halfWidth, std::vector<std::vector<glm::vec3>>* contacts = nullptr) const;
    // A strap is drawn at most this many times as long as its rope, or as the path it was pulled
    // tight along when that is longer (pressed onto fewer of the items it holds when lying on all
    // of them would take more).
    static constexpr float LONGEST_DRAWN = 1.095f;
    // The drawn strap falls into its hanging shape over this long once the vehicle lets go.
    static constexpr float FALL_SECONDS = 0.6f;
    // How far down an item the strap has just been pulled tight over settles, and for how long
    // (drawing only).
    static constexpr float SETTLE_DEPTH = 0.035f;
    static constexpr float SETTLE_SECONDS = 0.25f;

    // Whether the clip sits in a buckle with the rope pulled tight over the load (through the drive
    // too, until the vehicle lets go of the rope).
    bool Holding() const { return holding; }
    bool Released() const { return released; }
    // The items this strap holds (the catch rule, on the path the bones lie on): none unless it is
    // Holding; while the vehicle drives, the ones it held at the start.
    std::vector<engine::GameObject*> HeldItems() const;
    // Every cargo item of the strap's scene as strap-plane outlines, with the objects they came from.
    static std::vector<StrapHold::Item> CargoOutlines(std::vector<engine::GameObject*>& objects);
    // The bone centres' path in the strap plane and the radius of a bone.
    std::vector<glm::vec2> BonePath() const;
    float boneRadius() const;

    void Awake() override;
    void FixedUpdate() override;
    // While its clip is carried or travelling back, the light chain cannot keep up with it (its
    // joints open up and it kinks next to the clip), so the rope is laid where it would lie: hanging
    // from the anchor with its slack, or taut over the load, eased in from the shape it had. Once
    // the clip rests again the rope eases into the hanging rope at rest and the bones are left to
    // Bullet; a snap pulls it tight (PullTight) and it stays on the taut path until it turns rigid.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class Laid { NONE, CARRIED, SETTLING, TAUT };
    void LayTaut();  // the bones along TautPath, at rest
    // A guide's outline in the strap plane, widened by a bone's radius: what the rope lies on. A
    // round guide (a cylinder across the plane, round a drum or a pipe) is the circle about
    // `centre` of `radius`; a box guide's radius is 0.
    struct GuideTop {
        float left, right, top;
        glm::vec2 centre{0};
        float radius = 0;
        // How high the guide's outline stands over x (left < x < right).
        float HeightAt(float x) const;
        // The points of its outline a taut rope may bend over: a box's top corners, or the upper
        // half of a circle as a polygon round it (the rope never cuts into the circle).
        std::vector<glm::vec2> Corners() const;
    };
    std::vector<GuideTop> GuidesInPlane(float z) const;
    // Every collider of the scenes, active or not, in the order a scene-wide search lists them,
    // as handles (a destroyed one reads as null); made again only once something new was made.
    // Every strap walks it in GuidesInPlane at least once a frame.
    static const std::vector<engine::Ref<engine::Collider>>& EveryCollider();
    // The rope's n + 1 joints (anchor's end first, clip's end last) as they are now; laid on the
    // curve `at` (arc length -> point) of the given length; and the bones laid between joints.
    std::vector<glm::vec3> JointsNow() const;
    std::vector<glm::vec3> JointsAlong(const std::function<glm::vec3(float)>& at, float length) const;
    void LayJoints(const std::vector<glm::vec3>& joints);
    // Where the joints lie with the clip held where it is: the taut path over the guides sagging
    // by just the rope's slack, resting on the guides wherever it would sink into one. `slack`
    // says whether the rope is longer than that taut path.
    std::vector<glm::vec3> CarriedJoints(bool& slack) const;
    // The joints moved (ends kept) until neighbours are a link apart again.
    void KeepLinks(std::vector<glm::vec3>& joints) const;
    // The hanging rope at rest (Hang's curve); false without ends or length.
    bool HangingCurve(std::function<glm::vec3(float)>& at, float& length) const;
    bool ClipReturning() const;

    bool carried = false;
    bool holding = false;
    bool released = false;
    float releasedFor = 0;
    std::vector<glm::vec3> releasedFrom;  // the strap as drawn when the vehicle let go, in the strap's frame
    std::vector<engine::Ref<engine::GameObject>> heldAtStart;
    mutable float lastHalfWidth = 0;  // the half width the strap was last drawn with
    std::vector<glm::vec3> riding;    // the strap as drawn when it turned rigid, in the strap's frame
    bool hasDeck = false;             // where the released rope rests: the deck's top, and its middle
    float deckTop = 0, deckMiddle = 0, deckHalfWidth = 0;  // and half width across (the strap's frame)
    Laid laid = Laid::NONE;
    float eased = 1;
    glm::vec3 tautClip{0};            // where the clip was when the rope was pulled tight
    std::vector<glm::vec3> easeFrom;  // joints' offsets from the line between the ends, when the ease began

    // Where the chain is jointed to the anchor and to the clip (both in the strap's plane).
    bool Ends(glm::vec3& from, glm::vec3& to) const;
    std::vector<glm::vec3> TautPathBetween(const glm::vec3& from, const glm::vec3& to) const;
    void RefreshPoints();
    // Bones evenly along the curve `at` (arc length -> point) of the given length, at rest.
    void LayBones(const std::function<glm::vec3(float)>& at, float length);
    // A "rope" trace line with every bone's position.
    void TraceShape() const;
};
