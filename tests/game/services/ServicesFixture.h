#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdsSettings.h"
#include "game/core/GameManager.h"
#include "game/core/MainSceneFixture.h"
#include "game/core/SceneNumbers.h"
#include "game/services/FacebookEvent.h"
#include "game/services/GameServices.h"
#include "sdk/attribution/FakeAttributionSdk.h"
#include "sdk/backend/FakeBackend.h"
#include "sdk/social/FakeSocialSdk.h"

// The services on their fakes: a main scene with the game manager, the backend, the attribution SDK
// and the social SDK replaced by scriptable fakes, the build's own settings, the trace and the log
// captured.
class ServicesFixture : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        sdk::backend::BackendSdk::Install(backend.Sdk());
        sdk::AttributionSdk::Install(attribution);
        AdsSettings::Use(std::nullopt);
        social = std::make_shared<sdk::social::FakeSocialSdk>();
        sdk::social::ISocialSdk::Install(social);
    }
    void TearDown() override {
        MainSceneTest::TearDown();
        sdk::backend::BackendSdk::Install(nullptr);
        sdk::AttributionSdk::Install(nullptr);
        sdk::social::ISocialSdk::Install(nullptr);
    }
    // A game manager and the services component, both started.
    GameServices* StartServices() {
        gm = GameManager::Instance();
        GameServices* services = engine::GameObject::Create("GameServices")->AddComponent<GameServices>();
        Frames(1);
        return services;
    }
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (auto& e : log.Entries()) texts.push_back(e.text);
        return texts;
    }

    sdk::backend::FakeBackend backend;
    std::shared_ptr<sdk::FakeAttributionSdk> attribution = std::make_shared<sdk::FakeAttributionSdk>();
    std::shared_ptr<sdk::social::FakeSocialSdk> social;
    GameManager* gm = nullptr;
    engine::LogCapture log;
};

// The message of a stream's FacebookException ("<other>" for any other error).
inline std::string FacebookError(std::exception_ptr e) {
    try {
        // An exception_ptr shows its content only when rethrown; the cast then keeps the text of a
        // FacebookException and replaces that of other standard exceptions.
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return dynamic_cast<const FacebookException*>(&x) ? x.what() : "<other>";
    }
    return "<other>";
}
