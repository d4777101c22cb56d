#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class LineRenderer;
}
class SpringBoneSpawner;

// Draws a strap's rope: feeds the points of the strap's SpringBoneSpawner to the LineRenderer on
// the same object every physics step, and once more each frame after the clip has moved, so the
// drawn strap stays on a clip that is dragged fast. Where a buckled strap lies on the top of an
// item it holds, a dark contact shadow is drawn under it.
class MyLineRenderer : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<SpringBoneSpawner> springBoneSpawner;
    // One line per stretch where the strap lies on an item (made when first needed).
    std::vector<engine::Ref<engine::LineRenderer>> shadows;

    // How wide the strap's contact shadow is and how far below the strap's middle it runs (in strap
    // widths), and how dark it is.
    static constexpr float SHADOW_WIDTH = 0.8f;
    static constexpr float SHADOW_DROP = 0.6f;
    static constexpr float SHADOW_ALPHA = 0.45f;

    // Off: after its first drawing, a strap is not drawn again each frame (its contact shadows
    // neither) until this is on again; for a headless run that neither shows nor measures those
    // frames. Nothing but the drawing reads what is drawn.
    static inline bool drawEachFrame = true;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    bool drawnOnce = false;
};
