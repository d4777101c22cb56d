#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class CarController;

// A trigger volume that is a direct child of the vehicle: the first cargo item ("Stuff") entering
// it makes the vehicle let go of all cargo and ropes, and tells the road's loss watch which item
// left (the camera follows it over the side). Fires once per level.
class FallingObjectDetector : public engine::Component {
public:
    engine::Ref<CarController> carController;
    bool falloutStuff = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
