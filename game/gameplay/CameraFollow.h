#pragma once
#include <string>

#include "engine/scene/Component.h"

// The camera follower. First version: the two calls of the level flow.
class CameraFollow : public engine::Component {
public:
    // Find the vehicle and jump to it.
    virtual void ResetCam() { chasing = true; }
    virtual void StopChasing() { chasing = false; }
    bool chasing = false;
};
