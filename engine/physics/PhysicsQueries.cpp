// Ray casts and the debug view of the physics world.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Caps the ray so that an infinite maxDistance still gives Bullet a finite end point.
constexpr float LONGEST_RAY = 1.0e5f;

// Nearest hit among objects whose layer bit is in the mask (triggers included).
struct LayerRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestRayResultCallback(from, to), layerMask(layers) {}
    // Replaces Bullet's own group and mask test, so the project's collision matrix plays no part
    // in ray casts. A body without colliders has group 0 and is therefore never hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Bullet leaves the shape info null for a plain convex shape, which gives -1. For a convex
        // child of a compound the index names the child, and ColliderAt needs it to find the
        // collider.
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    uint32_t layerMask;
    int childIndex = -1;
};

struct LineCollector final : btIDebugDraw {
    std::vector<PhysicsDebugLine> lines;
    int mode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        lines.push_back({ToGlm(from), ToGlm(to), ToGlm(color)});
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int value) override { mode = value; }
    int getDebugMode() const override { return mode; }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    float length = glm::length(ray.direction);
    // The negated comparisons reject NaN as well as zero, and hit stays untouched on this path.
    if (!(length > 0) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    SyncForQuery();
    glm::vec3 dir = ray.direction / length;
    float reach = std::min(maxDistance, LONGEST_RAY);
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.origin + dir * reach);
    LayerRayCallback cb(from, to, layerMask);
    world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    Collider* collider = ColliderAt(o, cb.childIndex);
    if (!collider) return false;
    hit.point = ToGlm(cb.m_hitPointWorld);
    glm::vec3 n = ToGlm(cb.m_hitNormalWorld);
    hit.normal = glm::length(n) > 0 ? glm::normalize(n) : n;
    // The fraction refers to the clamped reach, not to maxDistance: infinity with a fraction of
    // 0.25 gives 25000.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.collider = collider;
    // A static collider has no owner, so its hit reports a null rigidbody.
    PhysicsBodyRecord* owner = collider->record ? collider->record->owner : nullptr;
    hit.rigidbody = owner ? owner->component : nullptr;
    return true;
}

std::vector<PhysicsDebugLine> PhysicsWorld::DebugLines() {
    SyncForQuery();
    LineCollector collector;
    world->setDebugDrawer(&collector);
    world->debugDrawWorld();
    // The collector lives on this stack frame, so the world must let go of it before the function
    // returns.
    world->setDebugDrawer(nullptr);
    return std::move(collector.lines);
}

}  // namespace engine
