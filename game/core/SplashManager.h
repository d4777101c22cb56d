#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// The splash scene's component: the game manager calls Load() once the record is ready.
class SplashManager : public engine::Component {
public:
    static inline engine::Ref<SplashManager> Instance;

    void Awake() override;
    // Hands over to the loading manager, which brings up the main scene.
    void Load();
};
