/*
 * Pins down which component callbacks run, in what order and at what moment. A recording component
 * appends each callback to one shared journal; a test clears the journal just before the action it
 * studies and mostly compares the whole list, so a missing, extra or misplaced call fails. Some
 * effects are expected inside the call itself, others only after a frame has been run. A second
 * fixture covers delayed calls by name and the notice given at shutdown.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

std::vector<std::string> journal;

// Writes every callback it receives into the journal as "<name>.<callback>".
class Recorder : public engine::Component {
public:
    // Tests set this after AddComponent returns, so on an active object Awake and OnEnable are
    // already in the journal under "r" and only later callbacks carry the new label.
    std::string label = "r";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) { journal.push_back(label + "." + what); }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    }
    engine::Scene* scene = nullptr;
};

TEST_F(LifecycleTest, RuntimeComponentRunsAwakeAndOnEnableAtOnceThenStartBeforeFirstUpdate) {
    auto* go = engine::GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    journal.clear();
    // 1/50 s frames: exactly one fixed step per frame.
    Frames(1, 0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    journal.clear();
    Frames(1, 0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
    auto* go = engine::GameObject::Create("A");
    go->AddComponent<Recorder>();
    journal.clear();
    Frames(3, 1.0f / 60.0f);  // 0.05 s: two fixed steps of 0.02
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.FixedUpdate"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Update"), 3);
    journal.clear();
    Frames(1, 2.0f);  // capped at 1/3 s: the steps due in 0.01 + 0.333 s
    // 0.343 / 0.02 is 17.2, hence 17 steps. Without the cap the 2 s frame would ask for 100.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.FixedUpdate"), 17);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadNullAfterwards) {
    auto* go = engine::GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    // These handles turn null when their target is destroyed. The plain pointers go and rec do
    // not, so after the destroying frame only the handles may be looked at.
    engine::Ref<engine::GameObject> goRef(go);
    engine::Ref<Recorder> recRef(rec);
    Frames(1);
    journal.clear();
    engine::Object::Destroy(go);
    EXPECT_TRUE(goRef != nullptr) << "still alive until the end of the frame";
    EXPECT_TRUE(journal.empty());
    Frames(1);
    // No Update appears here: an object marked for destruction is still alive during its last
    // frame but gets no more per-frame callbacks.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_TRUE(recRef == nullptr);
    EXPECT_EQ(engine::GameObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAndDestroyingAComponentLeavesTheObject) {
    auto* parent = engine::GameObject::Create("P");
    auto* child = engine::GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    engine::Ref<engine::GameObject> childRef(child);
    auto* rec = parent->AddComponent<Recorder>();
    engine::Ref<Recorder> recRef(rec);

    // What is passed decides how much goes: a component is removed alone, while the GameObject
    // destroyed further down takes its transform children with it.
    engine::Object::Destroy(rec);
    Frames(1);
    EXPECT_TRUE(recRef == nullptr);
    EXPECT_EQ(parent->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(childRef != nullptr);

    engine::Object::Destroy(parent);
    Frames(1);
    EXPECT_TRUE(childRef == nullptr);
}

TEST_F(LifecycleTest, DeactivationRunsOnDisableOnTheSubtreeAndReactivationOnEnable) {
    auto* parent = engine::GameObject::Create("P");
    auto* child = engine::GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Recorder>()->label = "c";
    Frames(1);
    journal.clear();
    parent->SetActive(false);
    // OnDisable has run by the time SetActive returns, with no frame in between. The child is
    // never deactivated itself; it is inactive through its parent.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    journal.clear();
    Frames(1);
    EXPECT_TRUE(journal.empty()) << "inactive objects get no updates";
    parent->SetActive(true);
    // Awake is not repeated, as it belongs to the first activation only.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentOnAnInactiveObjectWakesOnlyWhenActivated) {
    auto* go = engine::GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    // Awake was held back when the component was added and now runs inside SetActive, directly
    // before OnEnable.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsOnlyWhenEnabled) {
    auto* go = engine::GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    rec->SetEnabled(false);
    // Cleared after disabling, so that only the two frames spent disabled are judged.
    journal.clear();
    Frames(2, 0.02f);
    EXPECT_TRUE(journal.empty());
    rec->SetEnabled(true);
    Frames(1, 0.02f);
    // The pending Start survived those frames. OnEnable comes from SetEnabled, the rest from one
    // 0.02 s frame, which holds exactly one fixed step.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, FindByTagAndTypeSkipInactiveAndDestroyedObjects) {
    auto* a = engine::GameObject::Create("A");
    a->tag = "Car";
    a->AddComponent<Recorder>()->label = "a";
    auto* b = engine::GameObject::Create("B");
    b->tag = "Car";
    b->AddComponent<Recorder>()->label = "b";
    EXPECT_EQ(engine::GameObject::FindWithTag("Car"), a);
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Car").size(), 2u);
    EXPECT_EQ(engine::FindObjectsOfType<Recorder>().size(), 2u);
    a->SetActive(false);
    EXPECT_EQ(engine::GameObject::FindWithTag("Car"), b);
    EXPECT_EQ(engine::FindObjectOfType<Recorder>()->label, "b");
    // Passing true includes inactive objects, so a counts again beside b.
    EXPECT_EQ(engine::FindObjectsOfType<Recorder>(true).size(), 2u);
    engine::Object::Destroy(b);
    // No frame has run since Destroy, so b still exists, but lookups skip it from the moment it is
    // marked; a is inactive, which leaves nothing to find.
    EXPECT_EQ(engine::GameObject::FindWithTag("Car"), nullptr) << "a destroyed object is no longer found";
}

}  // namespace

namespace {

class Quitter : public engine::Component {
public:
    int calls = 0;
    // Static so that the count can be read after Shutdown without touching a component. It carries
    // over between tests, so a test must zero it first.
    static inline int quits = 0;
    void OnApplicationQuit() override { ++quits; }
    void Ping() { ++calls; }
};

// Invoke looks the method up by this string, so it has to match the name the tests pass.
HAUL_COMPONENT(Quitter) { t.Method("Ping", &Quitter::Ping); }

class ApplicationTest : public EngineTest {};

TEST_F(ApplicationTest, InvokeCallsANamedOperationAfterItsDelayUnlessTheObjectGoesInactive) {
    engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    auto* q = engine::GameObject::Create("Q")->AddComponent<Quitter>();
    q->Invoke("Ping", 0.5f);
    RunSeconds(0.45);
    EXPECT_EQ(q->calls, 0);
    // 0.45 s falls short of the 0.5 s delay and 0.55 s in total is past it, which leaves room for
    // the frame length on both sides.
    RunSeconds(0.1);
    EXPECT_EQ(q->calls, 1);
    q->Invoke("Ping", 0.1f);
    // Going inactive drops the pending call, and becoming active again does not bring it back: 0.5
    // s is five times the delay, yet the count stays at 1.
    q->gameObject().SetActive(false);
    q->gameObject().SetActive(true);
    RunSeconds(0.5);
    EXPECT_EQ(q->calls, 1);
}

TEST_F(ApplicationTest, ShutdownTellsEveryLiveComponentIncludingKeptAliveOnes) {
    engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    Quitter::quits = 0;
    engine::GameObject::Create("A")->AddComponent<Quitter>();
    auto* kept = engine::GameObject::Create("B");
    kept->AddComponent<Quitter>();
    engine::SceneManager::Get().DontDestroyOnLoad(kept);
    engine::Engine::Get().Shutdown();
    // One from A in the loaded scene and one from B, which was moved to the keep-alive scene.
    EXPECT_EQ(Quitter::quits, 2);
}

}  // namespace
