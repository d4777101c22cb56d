#pragma once
#include <string>

#include "engine/scene/Component.h"

// The screens and HUD. First version: the operations the level flow calls, without screens yet.
// The operations are virtual so that tests of the flow can put a recording double in its place.
class UIController : public engine::Component {
public:
    virtual void RenderLobby(int level) {}
    virtual void RenderCountDown(bool display) {}
    virtual void RenderEndGameScreen(bool success, std::string time) {}
    virtual void EnableTutorial() {}
    virtual void EnableStartButton(bool enable) {}
    virtual void EnableLoadingScreen(bool enable) {}
    virtual void EnableSettingScreen(bool enable) {}
    virtual void ToggleSound(bool on) {}
    virtual void ToggleMusic(bool on) {}
    virtual void ToggleVibration(bool on) {}
};
