#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class MeshRenderer;
}

// The small settle an item gives when a strap is pulled tight over it: every shape drawn on the
// item dips by up to `depth` and comes back within `seconds`. Only the drawing moves (the shapes'
// offsets), never the transform, the colliders or the body.
class HoldSettle : public engine::Component {
public:
    // Settles `item` (adding the effect the first time); a settle still running starts over.
    static void Play(engine::GameObject& item, float depth, float seconds);

    // How far down the shapes are drawn now (0 at rest).
    float Dip() const;
    bool Settling() const { return settling; }

    void Update() override;
    void OnDisable() override;

private:
    void Begin(float depth, float seconds);
    void Apply(float dip);
    void End();

    struct Shape {
        engine::Ref<engine::MeshRenderer> renderer;
        glm::vec3 offset;
    };
    std::vector<Shape> shapes;
    float depth = 0, seconds = 0, elapsed = 0;
    bool settling = false;
};
