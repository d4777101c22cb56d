#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
struct Material;
class MeshRenderer;
}  // namespace engine
class BuckleBehavior;
class DraggingSystem;

// Lights up the free buckle that would catch the held clip if it were let go now (the drop's own
// rule, as the dragging system finds it on each move), and puts it back as it was once the clip
// moves off, is dropped or dragging stops. Only materials change: nothing here touches physics,
// not even a query (a ray cast brings the physics world up to date, which alone can change how
// a later step comes out).
//
// Scene data: on the dragging system's object, {"type": "BuckleHighlight", "draggingSystem": ...}.
class BuckleHighlight : public engine::Component {
public:
    engine::Ref<DraggingSystem> draggingSystem;  // scene data

    // The buckle lit now (nullptr when none).
    BuckleBehavior* Lit() const { return lit.Get(); }

    // How a lit buckle looks: its parts take on this much of the glow colour and give off light.
    static constexpr float GLOW_MIX = 0.75f;

    void LateUpdate() override;
    void OnDisable() override;

private:
    BuckleBehavior* Catching() const;
    void Light(BuckleBehavior& buckle);
    void PutOut();

    engine::Ref<BuckleBehavior> lit;
    struct Part {
        engine::Ref<engine::MeshRenderer> renderer;
        std::shared_ptr<engine::Material> own, glowing;
    };
    std::vector<Part> parts;
};
