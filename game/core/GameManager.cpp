/*
 * Loads the player's record at start-up, or creates a fresh one, then lets the splash go on. Start
 * fills Data before it sets GameInited and calls the splash, so the boot continues with a record
 * in place. From then on Update adds frame time to FreeTime, which ShowInterAds puts back to zero.
 */
#include "game/core/GameManager.h"

#include "engine/app/Application.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/core/Database.h"
#include "game/core/SplashManager.h"
#include "game/services/AnalyticManager.h"

HAUL_COMPONENT(GameManager) {}

void GameManager::Start() {
    bool repaired = false;
    std::optional<GameData> loaded = Database::LoadData(&repaired);
    if (loaded) {
        Data = *loaded;
        if (repaired) Database::SaveData();  // what did read, in the record's own form
    } else {
        Data = GameData{};
        Database::SaveData();
    }
    if (GameManager* instance = Instance()) instance->GameInited = true;
    if (SplashManager::Instance) SplashManager::Instance->Load();
}

void GameManager::Update() { FreeTime += engine::Time::deltaTime; }

void GameManager::ShowInterAds(const std::string& reason) {
    if (auto* ads = Corvane::Sdk::Services::Ads::AdManager::Instance()) ads->ShowInterstitial(reason, 1);
    FreeTime = 0;
    AnalyticManager::LogEvent("Inter: " + reason);
}

void GameManager::DestroyChildren(engine::Transform* trans) {
    if (!trans || trans->childCount() == 0) return;
    // Counting down keeps the indexes still to visit valid, whether or not Destroy detaches a
    // child at once.
    for (int i = trans->childCount() - 1; i >= 0; --i) {
        engine::GameObject& child = trans->GetChild(i)->gameObject();
        child.SetActive(false);
        engine::Object::Destroy(&child);
    }
}

void GameManager::UpdateGraphicSetting() {
    // Only 1 selects the full setting; any other value gets 30 frames and half the width and
    // height, a quarter of the pixels.
    if (Data.HighPerformance == 1) {
        engine::Application::targetFrameRate = 60;
        engine::Screen::SetResolution(engine::Screen::width, engine::Screen::height, true);
    } else {
        engine::Application::targetFrameRate = 30;
        engine::Screen::SetResolution(engine::Screen::width / 2, engine::Screen::height / 2, true);
    }
}
