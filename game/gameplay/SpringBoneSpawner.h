#pragma once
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

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // A "rope" trace line with every bone's position.
    void TraceShape() const;
    void RefreshPoints();
};
