/*
 * Lowers the drawn shapes of an item along world down and brings them back within a set time. Play
 * finds or adds the component and restarts it through Begin, which records the renderers' offsets;
 * Update then writes the recorded offset plus the current dip until End puts the record back.
 * Writing from the record, not from the last frame's offset, keeps the dip from adding up.
 */
#include "game/gameplay/HoldSettle.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(HoldSettle) {}

void HoldSettle::Play(engine::GameObject& item, float depth, float seconds) {
    HoldSettle* settle = item.GetComponent<HoldSettle>();
    if (!settle) settle = item.AddComponent<HoldSettle>();
    settle->Begin(depth, seconds);
}

void HoldSettle::Begin(float d, float s) {
    End();  // back to the resting offsets before they are taken
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>())
        shapes.push_back({engine::Ref<engine::MeshRenderer>(r), r->offset});
    depth = d;
    // The floor keeps Dip from dividing by zero when no duration is given.
    seconds = std::max(s, 1e-3f);
    elapsed = 0;
    settling = true;
}

float HoldSettle::Dip() const {
    if (!settling) return 0;
    // Pressed down quickly, back up more slowly.
    const float u = std::min(elapsed / seconds, 1.0f);
    // The power below 1 moves the lowest point forward: 0.315^0.6 is about 0.5, so the full depth
    // is reached some 31% of the way through.
    return depth * std::sin(glm::pi<float>() * std::pow(u, 0.6f));
}

void HoldSettle::Update() {
    if (!settling) return;
    elapsed += engine::Time::deltaTime;
    if (elapsed >= seconds) End();
    else Apply(Dip());
}

void HoldSettle::OnDisable() { End(); }

void HoldSettle::Apply(float dip) {
    for (Shape& s : shapes)
        if (engine::MeshRenderer* r = s.renderer.Get()) {
            // World down in the shape's own frame (offsets are local).
            const engine::Transform& t = r->transform();
            // Subtracting the two converted points cancels the position and leaves only the
            // direction.
            const glm::vec3 down =
                t.InverseTransformPoint(t.position() - glm::vec3(0, 1, 0)) - t.InverseTransformPoint(t.position());
            r->offset = s.offset + down * dip;
        }
}

void HoldSettle::End() {
    Apply(0);
    shapes.clear();
    settling = false;
}
