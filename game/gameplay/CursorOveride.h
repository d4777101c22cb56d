#pragma once
#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Texture;
}

// Replaces the pointer cursor with a picture (hotspot at its top-left corner), drawn by the engine.
class CursorOveride : public engine::Component {
public:
    std::shared_ptr<engine::Texture> cursor;  // scene data

    void Start() override;
};
