#pragma once

// Where each scene stands in the build list (assets/scenes/build.json, written by
// tools/make_levels.py): the splash scene, then one scene per level in order, then the main scene.
// Every scene number in the game and its tests comes from here; tests/game/core/BuildListTest.cpp
// holds the shipped build list to it.
struct SceneNumbers {
    static constexpr int SPLASH_SCENE = 0;
    static constexpr int FIRST_LEVEL_SCENE = 1;
    static constexpr int LEVEL_SCENES = 41;
    static constexpr int MAIN_SCENE = FIRST_LEVEL_SCENE + LEVEL_SCENES;
    static constexpr int SCENE_COUNT = MAIN_SCENE + 1;
    // Past the last level scene play cycles through the level scenes after the tutorial and before
    // the last one (scenes 2 to 40); level MAIN_SCENE lands on scene 5.
    static constexpr int REPLAY_FIRST_SCENE = 2;
    static constexpr int REPLAY_SCENES = LEVEL_SCENES - 2;

    // The scene that plays a level (levels count from 1).
    static constexpr int OfLevel(int level) {
        return level <= LEVEL_SCENES ? level : level % REPLAY_SCENES + REPLAY_FIRST_SCENE;
    }
};

static_assert(SceneNumbers::OfLevel(SceneNumbers::MAIN_SCENE) == 5);
static_assert(SceneNumbers::OfLevel(SceneNumbers::LEVEL_SCENES) == SceneNumbers::LEVEL_SCENES);
