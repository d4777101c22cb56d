/*
 * Passes the splash scene's load request to the loading manager, or does nothing once quitting
 * makes Instance() return null.
 */
#include "game/core/SplashManager.h"

#include "engine/data/ComponentRegistry.h"
#include "game/core/LoadingManager.h"

HAUL_COMPONENT(SplashManager) { t.Method("Load", &SplashManager::Load); }

void SplashManager::Awake() { Instance = engine::Ref<SplashManager>(this); }

void SplashManager::Load() {
    if (LoadingManager* loading = LoadingManager::Instance()) loading->LoadScene();
}
