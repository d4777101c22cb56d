#pragma once
#include <list>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class SpringBoneSpawner;
class StuffBehavior;

// The vehicle of a level (tagged "Car"). Move() fixes the straps to it, lets the cargo loose and
// drives it along world +z: 2 s speeding up, 3.5 s at speed, then braking (pushing every cargo item
// forward on each braking step) until it stands still. Its parts are found by name: "Straps" holds
// the straps, "Body" is the body, "Cargo" holds the cargo (level files keep them as children 0, 2, 4).
class CarController : public engine::Component {
public:
    static constexpr const char* STRAPS_PART = "Straps";
    static constexpr const char* BODY_PART = "Body";
    static constexpr const char* CARGO_PART = "Cargo";
    static constexpr const char* BUCKLES_PART = "Buckles";
    // The vehicle's direct child named `name`, or nullptr.
    static engine::Transform* Part(const engine::Transform& car, const char* name);

    float accelaration = 100.0f;
    float accelarationTime = 2.0f;
    float movingTime = 3.5f;
    float resistanceAccelaration = 120.0f;
    // Scene data: on a vehicle with an open front, items a strap holds stay held through braking
    // (no headboard stops what the braking throws forward); the others are let loose as usual.
    bool holdStrappedAtBraking = false;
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
