#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// On every buckle: whether a clip sits in it. The buckle frees itself when its own clip leaves its
// trigger volume.
class BuckleBehavior : public engine::Component {
public:
    bool occupied = false;
    engine::Ref<engine::Transform> occupyBuckle;

    bool Occupied() const { return occupied; }
    // Takes the clip in and plays "BuckleUp".
    void Occupy(engine::Transform& clip);

    void OnTriggerExit(engine::Collider& other) override;
};
