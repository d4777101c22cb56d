#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// On the main camera: keeps the camera at `offset` from the vehicle, covering the fraction `smooth`
// (clamped to 0..1) of the remaining distance each physics step. Only the position changes.
class CameraFollow : public engine::Component {
public:
    glm::vec3 offset{0};  // scene data
    float smooth = 0;     // scene data
    engine::Ref<engine::Transform> thisTransform;
    engine::Ref<engine::GameObject> car;
    engine::Ref<engine::Transform> carTransform;
    glm::vec3 desirePosition{0};

    // With no living vehicle: follow the object tagged "Car" and jump to it. Otherwise nothing.
    virtual void ResetCam();
    // Stop following; the camera stays where it is.
    virtual void StopChasing();

    void Start() override;
    void FixedUpdate() override;
};
