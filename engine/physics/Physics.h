#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsDebugLine.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// The physics world seen from game code.
class Physics {
public:
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();
    static constexpr uint32_t ALL_LAYERS = 0xffffffffu;
    // Contacts closer than this count as touching.
    static constexpr float CONTACT_OFFSET = 0.01f;

    // The nearest collider (triggers included) on a layer in `layerMask` that the ray meets within
    // `maxDistance`; false (and `hit` untouched) when there is none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        uint32_t layerMask = ALL_LAYERS);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = INFINITE_DISTANCE, uint32_t layerMask = ALL_LAYERS);

    // World gravity (default (0, -9.81, 0)); setting it applies to existing bodies too.
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& value);

    // Solver iterations per step (default 20).
    static int solverIterations();
    static void SetSolverIterations(int value);

    // Outlines of every collider and joint as line segments, for a debug overlay.
    static std::vector<PhysicsDebugLine> DebugLines();

    // Number of bodies, colliders and joints in the world (diagnostics).
    static int BodyCount();
    static int ColliderObjectCount();
    static int JointCount();
};

}  // namespace engine
