/*
 * Freezes the look of an object by rebuilding its enabled mesh renderers one by one under a new
 * root and switching each original off once it is copied.
 */
#include "game/gameplay/StillCopy.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

engine::GameObject* StillCopy::Leave(engine::GameObject& object) {
    auto shapes = object.GetComponentsInChildren<engine::MeshRenderer>();
    if (shapes.empty()) return nullptr;
    engine::GameObject* still = engine::GameObject::Create(object.name + " (still)", &object.scene());
    for (engine::MeshRenderer* shape : shapes) {
        // A shape already disabled gets no part; if that goes for every shape found, the caller
        // receives a root without children rather than nullptr.
        if (!shape->enabled()) continue;
        const engine::Transform& from = shape->transform();
        engine::GameObject* part = engine::GameObject::Create(shape->gameObject().name, &object.scene());
        part->transform().SetParent(&still->transform());
        part->transform().SetPosition(from.position());
        part->transform().SetRotation(from.rotation());
        // World scale goes into local scale, which gives the same size because no scale is set on
        // the new root above it.
        part->transform().SetLocalScale(from.lossyScale());
        auto* copy = part->AddComponent<engine::MeshRenderer>();
        copy->mesh = shape->mesh;
        copy->size = shape->size;
        copy->radius = shape->radius;
        copy->height = shape->height;
        copy->cornerRadius = shape->cornerRadius;
        copy->segments = shape->segments;
        copy->offset = shape->offset;
        copy->material = shape->material;
        copy->castShadows = shape->castShadows;
        copy->receiveShadows = shape->receiveShadows;
        shape->SetEnabled(false);
    }
    return still;
}
