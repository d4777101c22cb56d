#pragma once
#include <glm/glm.hpp>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// On every clip (the free end of a strap): remembers where the clip and its strap's anchor were
// when the level started, and puts them back there.
class ClipProperties : public engine::Component {
public:
    engine::Ref<engine::GameObject> anchor;  // first child of the clip's parent (the strap)
    engine::Ref<engine::GameObject> clip;    // the clip's own object
    glm::vec3 defaultAnchorEulerAngle{0};
    glm::vec3 defaultPosition{0};
    glm::vec3 defaultEulerAngle{0};

    // A clip let go away from a buckle travels back over this long instead of jumping.
    static constexpr float RETURN_SECONDS = 0.25f;

    // Clip position, clip rotation, then anchor rotation back to their starting values.
    void ResetTransform();
    // The same over RETURN_SECONDS of physics steps (easing out). Taking the clip again or a
    // ResetTransform ends the journey where it is.
    void ReturnToRest();
    void StopReturn();
    bool Returning() const { return returning; }

    void Start() override;

private:
    engine::Routine Return();
    engine::RoutineHandle returnRoutine{};
    bool returning = false;
};
