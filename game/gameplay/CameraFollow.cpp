#include "game/gameplay/CameraFollow.h"

#include "engine/data/ComponentRegistry.h"

HAUL_COMPONENT(CameraFollow) {
    t.Method("ResetCam", &CameraFollow::ResetCam);
    t.Method("StopChasing", &CameraFollow::StopChasing);
}
