/*
 * Copies a strap's rope points into a line renderer and keeps a pool of dark lines for the places
 * where it touches cargo. Start looks up the two components, and both update methods do nothing if
 * either is missing. FixedUpdate sets the raw points; LateUpdate then replaces them with the shape
 * from DrawnStrap, whose contact stretches place the shadows.
 */
#include "game/gameplay/MyLineRenderer.h"

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/SpringBoneSpawner.h"

HAUL_COMPONENT(MyLineRenderer) {}

void MyLineRenderer::Start() {
    springBoneSpawner = engine::Ref<SpringBoneSpawner>(GetComponent<SpringBoneSpawner>());
    lineRenderer = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
    if (!springBoneSpawner || !lineRenderer) {
        engine::Log::Error("Rope drawing on '" + gameObject().name + "' needs a SpringBoneSpawner and a LineRenderer");
        return;
    }
    lineRenderer->SetPositionCount(static_cast<int>(springBoneSpawner->pos.size()));
}

void MyLineRenderer::FixedUpdate() {
    if (springBoneSpawner && lineRenderer) lineRenderer->SetPositions(springBoneSpawner->pos);
}

void MyLineRenderer::LateUpdate() {
    if (!springBoneSpawner || !lineRenderer) return;
    // The first drawing runs even with the switch off: DrawnStrap also stores the half width,
    // which SetKinematicSpringBone reuses.
    if (!drawEachFrame && drawnOnce) return;
    drawnOnce = true;
    const float halfWidth = lineRenderer->width() * 0.5f;
    std::vector<std::vector<glm::vec3>> contacts;
    lineRenderer->SetPositions(springBoneSpawner->DrawnStrap(halfWidth, &contacts));
    // The pool only grows: with one shadow and three contacts, two more are made.
    while (shadows.size() < contacts.size()) {
        engine::GameObject* go = engine::GameObject::Create(gameObject().name + "Shadow", &gameObject().scene());
        go->transform().SetParent(&transform(), false);
        auto* line = go->AddComponent<engine::LineRenderer>();
        line->SetWidth(lineRenderer->width() * SHADOW_WIDTH);
        line->color = {0, 0, 0, SHADOW_ALPHA};
        line->SetMaterial(lineRenderer->sharedMaterial());
        line->castShadows = false;
        shadows.emplace_back(line);
    }
    // Under the strap's lower edge: a soft dark band on the item just below the top it lies on.
    const glm::vec3 drop(0, -lineRenderer->width() * SHADOW_DROP, 0);
    for (size_t i = 0; i < shadows.size(); ++i) {
        if (!shadows[i]) continue;
        std::vector<glm::vec3> points;
        // Contacts follow the strap's middle, so at width 0.1 the shadow's centre runs 0.06 lower,
        // 0.01 past the edge.
        if (i < contacts.size())
            for (const glm::vec3& p : contacts[i]) points.push_back(p + drop);
        shadows[i]->SetPositions(points);
        // Shadows beyond the current contacts get no points and are hidden for reuse.
        shadows[i]->SetEnabled(!points.empty());
    }
}
