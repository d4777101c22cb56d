#pragma once
#include <cstdint>

// Keys of the loading manager's per-scene actions.
enum class SCENE_INDEX : int32_t {
    NONE = -1,
    Splash = 0,
    MainMenu = 1,
    Spinner = 2,
    Switches = 3,
    Silicon = 4,
    Cup = 5,
    Bulb = 6,
    Slime = 7,
    UselessBox = 8,
    Bubble = 9,
    TOTAL = 10,
};
