#pragma once
#include <cstdint>

// What an AutoDestroy does at the end of its object's lifetime.
enum class TYPE_DESTROY : int32_t {
    DISABLE = 0,  // deactivate the object
    DESPAWN = 1,  // nothing
    DESTROY = 2,  // destroy the object
};
