#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

class GameManager;
class ConfigManager;

// Base scene component with cached lookups of its own placement and the two common managers.
class VnMonobehavior : public engine::Component {
public:
    engine::Transform* Transform();
    GameManager* GM();
    ConfigManager* Cfg();

    // Hooks for an object pool: taken from / returned to the pool. Nothing in the base.
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}

protected:
    engine::Ref<engine::Transform> privateTransform;
    engine::Ref<GameManager> gameManager;
    engine::Ref<ConfigManager> cfg;
};
