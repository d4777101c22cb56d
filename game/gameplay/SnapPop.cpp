/*
 * Swells an object's drawn shapes along half a sine wave and then restores their sizes. Play finds
 * or adds the component, Begin records the resting sizes, Update applies the current factor and
 * End writes the record back and empties it. Scaling from the record, not from the current sizes,
 * keeps the factor from compounding frame after frame.
 */
#include "game/gameplay/SnapPop.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

HAUL_COMPONENT(SnapPop) {}

void SnapPop::Play(engine::GameObject& object, bool sparks) {
    SnapPop* pop = object.GetComponent<SnapPop>();
    if (!pop) pop = object.AddComponent<SnapPop>();
    pop->Begin();
    if (sparks) pop->Sparks();
}

void SnapPop::Sparks() {
    auto* puff = GetComponent<engine::ParticleSystem>();
    // Set up only when the object has no particle system yet; later pops replay the same one.
    if (!puff) {
        puff = gameObject().AddComponent<engine::ParticleSystem>();
        puff->bursts = 1;
        puff->burstCount = SPARKS;
        puff->duration = 0;
        puff->startSpeed = 3.6f;
        puff->startLifetime = 0.4f;
        puff->startSize = 0.1f;
        puff->gravity = 3;
        puff->drag = 4;
        puff->area = glm::vec3(0.1f);
        puff->colors = {{1, 1, 1, 1}};  // white against the yellow clip and the road
        puff->additive = false;
    }
    puff->Play();
}

void SnapPop::Begin() {
    End();  // back to the resting sizes before they are taken
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>())
        shapes.push_back({engine::Ref<engine::MeshRenderer>(r), r->size, r->radius, r->height, r->cornerRadius});
    elapsed = 0;
    popping = true;
}

float SnapPop::Scale() const {
    if (!popping) return 1;
    // The factor is 1 at 0 s, peaks at 1.5 at 0.15 s and is back to 1 at 0.3 s.
    return 1 + GROWTH * std::sin(glm::pi<float>() * std::min(elapsed / DURATION, 1.0f));
}

void SnapPop::Update() {
    if (!popping) return;
    elapsed += engine::Time::deltaTime;
    if (elapsed >= DURATION)
        End();
    else
        Apply(Scale());
}

// Without this, an object switched off in mid-pop would keep its swollen sizes.
void SnapPop::OnDisable() { End(); }

void SnapPop::Apply(float scale) {
    for (Shape& s : shapes)
        if (engine::MeshRenderer* r = s.renderer.Get()) {
            r->size = s.size * scale;
            r->radius = s.radius * scale;
            r->height = s.height * scale;
            r->cornerRadius = s.cornerRadius * scale;
        }
}

void SnapPop::End() {
    // Must come before the clear, as the resting sizes exist only in the list; with an empty list
    // it does nothing.
    Apply(1);
    shapes.clear();
    popping = false;
}
