#pragma once
#include "engine/scene/Component.h"
#include "game/gameplay/TYPE_DESTROY.h"

// Destroys or deactivates its object `timeOut` seconds of game time after it became active.
class AutoDestroy : public engine::Component {
public:
    float timeOut = 0.5f;                     // scene data
    TYPE_DESTROY typeDestroy = TYPE_DESTROY::DISABLE;     // scene data
    float timeStart = 0;                      // game time at the last activation

    // Carries out `typeDestroy` at once.
    void Action();

    void OnEnable() override;
    void Update() override;
};
