#pragma once
#include <list>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class SpringBoneSpawner;
class StuffBehavior;

// The vehicle of a level (tagged "Car"). Move() fixes the straps to it, lets the cargo loose and
// drives it along world +z: 2 s speeding up, 3.5 s at speed, then braking (pushing every cargo item
// forward on each braking step) until it stands still. Children: 0 the straps, 2 the body, 4 the cargo.
class CarController : public engine::Component {
public:
    static constexpr int STRAPS_CHILD = 0;
    static constexpr int BODY_CHILD = 2;
    static constexpr int CARGO_CHILD = 4;

    float accelaration = 100.0f;
    float accelarationTime = 2.0f;
    float movingTime = 3.5f;
    float resistanceAccelaration = 120.0f;
    std::list<engine::Ref<SpringBoneSpawner>> springBones;
    std::list<engine::Ref<StuffBehavior>> stuffs;
    bool removeParent = false;
    bool move = false;
    engine::Ref<engine::Transform> thisTransform;
    float deltaTime = 0;  // drive time since Move()
    float velocity = 0;

    // Starts the drive.
    virtual void Move();
    // Lets go of all cargo and ropes (a cargo item fell off).
    void RemoveStuffsParent();

    void Start() override;
    void FixedUpdate() override;
};
