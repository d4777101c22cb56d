#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class TrailRenderer;
}

// Empties a set of trails whenever its object is switched off, so they start afresh when it is
// switched on again.
class FixTrailEffect : public engine::Component {
public:
    std::vector<engine::Ref<engine::TrailRenderer>> trails;  // scene data

    void OnDisable() override;
};
