#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Trace.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/SceneNumbers.h"

// The main scene built from code alone (no scene files), a fresh preference store in the test's
// folder, and every trace line kept in `trace`.
class MainSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SceneManager::Get().SetPreparer(nullptr);
        engine::SceneManager::Get().SetBuilder(nullptr);
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        engine::Trace::SetListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
        engine::SceneManager::Get().LoadNow(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single);
    }
    // The trace lines of one event.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : trace)
            if (e["event"] == name) out.push_back(e);
        return out;
    }

    std::vector<nlohmann::json> trace;
};
