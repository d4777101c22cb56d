/*
 * Forwards the static physics calls of game code to the single PhysicsWorld and keeps no state of
 * its own. It also defines the small accessors of Collision and RaycastHit, which need the full
 * GameObject and Collider types that their headers can leave out.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return PhysicsWorld::Get().Raycast(ray, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    // The direction is passed on as given, without normalising; Ray expects unit length, so that
    // is up to the caller.
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(const glm::vec3& value) { PhysicsWorld::Get().SetGravity(value); }
int Physics::solverIterations() { return PhysicsWorld::Get().solverIterations(); }
void Physics::SetSolverIterations(int value) { PhysicsWorld::Get().SetSolverIterations(value); }
std::vector<PhysicsDebugLine> Physics::DebugLines() { return PhysicsWorld::Get().DebugLines(); }
int Physics::BodyCount() { return PhysicsWorld::Get().BodyCount(); }
int Physics::ColliderObjectCount() { return PhysicsWorld::Get().ColliderObjectCount(); }
int Physics::JointCount() { return PhysicsWorld::Get().JointCount(); }

// Null when no object is set, as in a default-constructed Collision.
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }
// Both accessors go through the collider, so a hit without one gives null instead of a
// dereference.
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

}  // namespace engine
