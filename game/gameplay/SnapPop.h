#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class MeshRenderer;
}

// The little pop a clip and its buckle give when they snap together: every shape drawn on the
// object swells and settles back within DURATION seconds, and the clip throws a puff of sparks.
// Only what is drawn changes (the shapes' sizes, not the transform; the sparks are particles with
// their own random draws), so colliders, joints, the rope and the game's seeded draws are untouched.
class SnapPop : public engine::Component {
public:
    static constexpr float DURATION = 0.3f;
    static constexpr float GROWTH = 0.5f;  // the largest swell, as a fraction of the drawn size
    static constexpr int SPARKS = 16;

    // Pops `object` (adding the effect to it the first time), with a puff of sparks around it when
    // asked; a pop still running starts over.
    static void Play(engine::GameObject& object, bool sparks = false);

    // How much larger than at rest the shapes are drawn now (1 when not popping).
    float Scale() const;
    bool Popping() const { return popping; }

    void Update() override;
    void OnDisable() override;

private:
    void Begin();
    void Sparks();
    void Apply(float scale);
    void End();

    struct Shape {
        engine::Ref<engine::MeshRenderer> renderer;
        glm::vec3 size;
        float radius, height, cornerRadius;
    };
    std::vector<Shape> shapes;
    float elapsed = 0;
    bool popping = false;
};
