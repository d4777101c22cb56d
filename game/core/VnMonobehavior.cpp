/*
 * Fills each cached reference on first use and repeats the lookup whenever the stored one is
 * empty, so a manager missing earlier can still be found later.
 */
#include "game/core/VnMonobehavior.h"

#include "game/core/GameManager.h"
#include "game/util/ConfigManager.h"

engine::Transform* VnMonobehavior::Transform() {
    if (!privateTransform) privateTransform = engine::Ref<engine::Transform>(&transform());
    return privateTransform.Get();
}

GameManager* VnMonobehavior::GM() {
    if (!gameManager) gameManager = engine::Ref<GameManager>(GameManager::Instance());
    return gameManager.Get();
}

ConfigManager* VnMonobehavior::Cfg() {
    if (!cfg) cfg = engine::Ref<ConfigManager>(ConfigManager::Instance());
    return cfg.Get();
}
