#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/ComponentIndex.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

using engine::ComponentIndex;
using engine::GameObject;

namespace {

std::vector<std::string> calls;

class Ticker : public engine::Component {
public:
    void Start() override { calls.push_back(gameObject().name + ".Start"); }
    void Update() override { calls.push_back(gameObject().name); }
};

// Has no per-frame callbacks of its own.
class Quiet : public engine::Component {};

class ComponentIndexTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    }
    GameObject* Make(const std::string& name) {
        GameObject* go = GameObject::Create(name, scene);
        go->AddComponent<Ticker>();
        return go;
    }
    std::vector<std::string> OneFrame() {
        calls.clear();
        Frames(1, 0.02f);
        return calls;
    }
    engine::Scene* scene = nullptr;
};

using Names = std::vector<std::string>;

// The lists are kept, not rebuilt: whatever happens to the objects, Update runs in the order a walk
// of the scenes would give (scenes in load order, the keep-alive scene last, objects as their scene
// got them).
TEST_F(ComponentIndexTest, UpdatesKeepSceneOrderThroughDisablingDeactivatingReparentingAndMoves) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    GameObject* d = Make("d");
    EXPECT_EQ(OneFrame(), (Names{"a.Start", "b.Start", "c.Start", "d.Start", "a", "b", "c", "d"}));

    b->GetComponent<Ticker>()->SetEnabled(false);
    d->SetActive(false);
    EXPECT_EQ(OneFrame(), (Names{"a", "c"}));
    d->SetActive(true);
    b->GetComponent<Ticker>()->SetEnabled(true);
    EXPECT_EQ(OneFrame(), (Names{"a", "b", "c", "d"}));

    // Under an inactive parent an object stops; back at the root it carries on in its old place.
    c->SetActive(false);
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(OneFrame(), (Names{"b", "d"}));
    a->transform().SetParent(nullptr);
    c->SetActive(true);
    EXPECT_EQ(OneFrame(), (Names{"a", "b", "c", "d"}));

    // The keep-alive scene comes last, and a scene loaded later comes after the first one.
    engine::SceneManager::Get().DontDestroyOnLoad(a);
    engine::Scene* later = engine::SceneManager::Get().LoadNow(-3, engine::LoadSceneMode::Additive);
    GameObject::Create("e", later)->AddComponent<Ticker>();
    GameObject* f = Make("f");
    EXPECT_EQ(OneFrame(), (Names{"f.Start", "e.Start", "b", "c", "d", "f", "e", "a"}));

    engine::Object::Destroy(c);
    Frames(1, 0.02f);
    EXPECT_EQ(OneFrame(), (Names{"b", "d", "f", "e", "a"}));
    (void)f;
}

TEST_F(ComponentIndexTest, IdleComponentsLeaveTheListsAfterTheirFirstFrame) {
    for (int i = 0; i < 50; ++i) GameObject::Create("idle", scene)->AddComponent<Quiet>();
    Make("ticking");
    Frames(1, 0.02f);
    // Only the ticker is left to call: the transforms and the quiet components have no callbacks.
    EXPECT_EQ(ComponentIndex::Get().Live(ComponentIndex::UPDATE).size(), 1u);
    EXPECT_TRUE(ComponentIndex::Get().Live(ComponentIndex::FIXED_UPDATE).empty());
    EXPECT_TRUE(ComponentIndex::Get().Live(ComponentIndex::LATE_UPDATE).empty());
    // Disabling and enabling a quiet component does not bring it back.
    GameObject::Find("idle")->GetComponent<Quiet>()->SetEnabled(false);
    GameObject::Find("idle")->GetComponent<Quiet>()->SetEnabled(true);
    EXPECT_EQ(ComponentIndex::Get().Live(ComponentIndex::UPDATE).size(), 1u);
}

TEST_F(ComponentIndexTest, StartWaitsWhileDisabledAndComesOnceBeforeTheFirstUpdate) {
    GameObject* a = Make("a");
    a->GetComponent<Ticker>()->SetEnabled(false);
    GameObject* b = Make("b");
    b->SetActive(false);
    EXPECT_EQ(OneFrame(), Names{});
    b->SetActive(true);
    a->GetComponent<Ticker>()->SetEnabled(true);
    // Enabled in the reverse order, started in scene order.
    EXPECT_EQ(OneFrame(), (Names{"a.Start", "b.Start", "a", "b"}));
    a->GetComponent<Ticker>()->SetEnabled(false);
    a->GetComponent<Ticker>()->SetEnabled(true);
    EXPECT_EQ(OneFrame(), (Names{"a", "b"}));
}

TEST_F(ComponentIndexTest, AComponentDestroyedBeforeItsStartNeverStarts) {
    GameObject* a = Make("a");
    Make("b");
    engine::Object::Destroy(a->GetComponent<Ticker>());
    EXPECT_EQ(OneFrame(), (Names{"b.Start", "b"}));
    EXPECT_EQ(OneFrame(), (Names{"b"}));
}

}  // namespace
