#pragma once

namespace engine {
class GameObject;
}

// A still picture of an object: its drawn shapes copied, as they are placed now, onto a new object
// of the same scene that has nothing else (no body, no collider), and the object's own shapes
// hidden. The object itself goes on as before, unseen; the copy goes with its scene.
struct StillCopy {
    // The copy (nullptr when the object draws nothing).
    static engine::GameObject* Leave(engine::GameObject& object);
};
