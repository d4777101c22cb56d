/*
 * Copies rope points from the spawner to the line renderer beside it. Start finds both and sets
 * the number of points; the physics step then sends the spawner's pos list, and LateUpdate
 * replaces it with DrawnPoints, which is what the frame shows.
 */
#include "game/gameplay/MyLineRenderer.h"

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/LineRenderer.h"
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
    // With either component missing, the error logged in Start is the only effect.
    if (!springBoneSpawner || !lineRenderer) return;
    lineRenderer->SetPositions(springBoneSpawner->DrawnPoints());
}
