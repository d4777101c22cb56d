#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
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

    // How far the pivot can be from the anchor with the rope drawn straight: the joint links of the
    // chain laid end to end in the strap's plane.
    float Reach() const;

    // Pulls the strap tight, as its ratchet does once the clip is in a buckle: the bones are laid
    // along the shortest path from the anchor to the clip that passes over every strap guide of the
    // vehicle (the upper hull of the guides' top corners in the strap's plane, kept one bone radius
    // clear), evenly spaced and at rest. Where the rope lies then depends only on the anchor, the
    // clip and the load, never on how the clip was dragged there or on the frame rate.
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

    // `pos` as it would be from where the bones are now, ending at the clip's end of the rope
    // rather than at the last bone: what is drawn each frame, so the strap stays on a clip that
    // has been moved since the last physics step.
    std::vector<glm::vec3> DrawnPoints() const;

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // Where the chain is jointed to the anchor and to the clip (both in the strap's plane).
    bool Ends(glm::vec3& from, glm::vec3& to) const;
    std::vector<glm::vec3> TautPathBetween(const glm::vec3& from, const glm::vec3& to) const;
    void RefreshPoints();
    // Bones evenly along the curve `at` (arc length -> point) of the given length, at rest.
    void LayBones(const std::function<glm::vec3(float)>& at, float length);
    // A "rope" trace line with every bone's position.
    void TraceShape() const;
};
