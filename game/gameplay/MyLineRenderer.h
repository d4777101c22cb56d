#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class LineRenderer;
}
class SpringBoneSpawner;

// Draws a strap's rope: feeds the points of the strap's SpringBoneSpawner to the LineRenderer on
// the same object every physics step, and once more each frame after the clip has moved, so the
// drawn strap stays on a clip that is dragged fast.
class MyLineRenderer : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<SpringBoneSpawner> springBoneSpawner;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
};
