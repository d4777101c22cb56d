#include "game/presentation/UIController.h"

#include "engine/data/ComponentRegistry.h"

HAUL_COMPONENT(UIController) {
    t.Method("EnableTutorial", &UIController::EnableTutorial);
    t.Method("EnableStartButton", &UIController::EnableStartButton);
    t.Method("EnableLoadingScreen", &UIController::EnableLoadingScreen);
    t.Method("EnableSettingScreen", &UIController::EnableSettingScreen);
}
