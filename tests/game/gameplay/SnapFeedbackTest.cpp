// What the player sees around a snap: the buckle that would take the held clip lights up, and a
// snap pops. Both are drawing only: they must follow the drop's rule exactly and leave the shapes
// as they were.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/BuckleHighlight.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/SnapPop.h"

namespace {

const char* CLIP1 = "Car/Straps/Strap1/Clip";
const char* CLIP2 = "Car/Straps/Strap2/Clip";
const char* BUCKLE1 = "Car/Buckles/Buckle1";
const char* BUCKLE2 = "Car/Buckles/Buckle2";

class SnapFeedbackTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        StartGameFlow();
        dragging = &Get<DraggingSystem>("DraggingSystem");
        highlight = dragging->gameObject().AddComponent<BuckleHighlight>();
        highlight->draggingSystem = engine::Ref<DraggingSystem>(dragging);
    }
    BuckleBehavior* CaughtBy(const engine::Transform& clip) {
        for (const char* path : {BUCKLE1, BUCKLE2}) {
            auto& b = Get<BuckleBehavior>(path);
            if (b.Occupied() && b.occupyBuckle == &clip) return &b;
        }
        return nullptr;
    }
    DraggingSystem* dragging = nullptr;
    BuckleHighlight* highlight = nullptr;
};

// Wherever the clip is let go, the buckle that was lit on the last frame it was held is the one
// that takes it, and none is lit where it would be sent back.
TEST_F(SnapFeedbackTest, TheLitBuckleIsTheOneThatCatchesTheClip) {
    auto& buckle1 = Get<BuckleBehavior>(BUCKLE1);
    auto& buckle2 = Get<BuckleBehavior>(BUCKLE2);
    const glm::vec3 snap1 = buckle1.transform().position() + buckle1.transform().right();
    Drag(CLIP2, snap1);  // one buckle taken
    ASSERT_TRUE(buckle1.Occupied());
    const engine::Transform& held = Find(CLIP1).transform();

    struct Case {
        const char* what;
        glm::vec3 at;
        BuckleBehavior* catches;
    } cases[] = {
        {"the free buckle's snap point", buckle2.transform().position() + buckle2.transform().right(), &buckle2},
        {"the free buckle's catch area away from its snap point", buckle2.transform().position() + glm::vec3(-0.8f, 0.05f, 0), &buckle2},
        {"the occupied buckle", snap1, nullptr},
        {"no buckle at all", {0, 3.5f, 0.8f}, nullptr},
    };
    for (auto& c : cases) {
        PointerDown(held.position());
        ASSERT_TRUE(dragging->draggingClip) << c.what;
        EXPECT_EQ(highlight->Lit(), nullptr) << c.what << ": nothing is lit at the pick-up";
        PointerMove({0.5f, 2.5f, 0.8f});
        PointerMove(c.at);
        PointerMove(c.at);
        BuckleBehavior* lit = highlight->Lit();
        EXPECT_EQ(lit, c.catches) << c.what;
        PointerUp(c.at);
        EXPECT_EQ(CaughtBy(held), c.catches) << c.what;
        EXPECT_EQ(highlight->Lit(), nullptr) << c.what << ": the light goes with the drop";
        // Free the buckle again for the next case.
        if (c.catches) {
            Get<ClipProperties>(CLIP1).ResetTransform();
            Steps(3);
            ASSERT_FALSE(c.catches->Occupied());
        }
    }
}

TEST_F(SnapFeedbackTest, ALitBuckleGlowsAndIsPutBackAsItWasWhenTheClipMovesOff) {
    auto& buckle2 = Get<BuckleBehavior>(BUCKLE2);
    auto* part = buckle2.gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(part, nullptr);
    const std::shared_ptr<engine::Material> own = part->material;
    const glm::vec4 ownColor = part->Color();

    PointerDown(Find(CLIP1).transform().position());
    PointerMove(buckle2.transform().position() + buckle2.transform().right());
    ASSERT_EQ(highlight->Lit(), &buckle2);
    EXPECT_NE(part->material, own);
    EXPECT_GT(glm::distance(part->Color(), ownColor), 0.1f) << "a lit buckle looks different";
    EXPECT_GT(glm::length(part->material->emission), 0.1f) << "and gives off light";
    EXPECT_EQ(own->color, ownColor) << "the buckle's own material is not changed (other buckles share it)";

    PointerMove({0, 3.5f, 0.8f});
    EXPECT_EQ(highlight->Lit(), nullptr);
    EXPECT_EQ(part->material, own) << "moving off puts the buckle's own material back";

    // Lit again, then dragging is switched off with the clip still held (start pressed mid-drag).
    PointerMove(buckle2.transform().position() + buckle2.transform().right());
    ASSERT_EQ(highlight->Lit(), &buckle2);
    dragging->CanDrag(false);
    Steps(1);
    EXPECT_EQ(highlight->Lit(), nullptr);
    EXPECT_EQ(part->material, own);
}

struct Drawn {
    glm::vec3 size;
    float radius, height, cornerRadius;
    bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> Shapes(const engine::GameObject& object) {
    std::vector<Drawn> out;
    for (auto* r : object.GetComponentsInChildren<engine::MeshRenderer>()) out.push_back({r->size, r->radius, r->height, r->cornerRadius});
    return out;
}

TEST_F(SnapFeedbackTest, ASnapPopsClipAndBuckleAndLeavesThemAsTheyWere) {
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    engine::GameObject& clip = Find(CLIP1);
    const auto buckleAtRest = Shapes(buckle.gameObject()), clipAtRest = Shapes(clip);
    const glm::vec3 colliderSize = clip.GetComponent<engine::BoxCollider>()->size();
    const glm::vec3 clipScale = clip.transform().localScale();
    const glm::vec3 snap = buckle.transform().position() + buckle.transform().right();

    // Snapped, pulled out and snapped again before the first pop is over: a pop that started from
    // the swollen sizes would leave the shapes bigger for good.
    for (int round = 0; round < 2; ++round) {
        PointerDown(clip.transform().position());
        PointerMove({0.5f, 2.5f, 0.8f});
        PointerMove(snap);
        PointerUp(snap);
        ASSERT_TRUE(buckle.Occupied()) << "round " << round;
        Steps(3);
        auto* pop = clip.GetComponent<SnapPop>();
        ASSERT_NE(pop, nullptr);
        EXPECT_TRUE(pop->Popping());
        EXPECT_GT(clip.GetComponent<engine::MeshRenderer>()->size.x, clipAtRest[0].size.x * 1.1f) << "the clip swells";
        EXPECT_GT(buckle.GetComponent<engine::MeshRenderer>()->size.x, buckleAtRest[0].size.x * 1.1f) << "the buckle swells";
        EXPECT_GT(clip.GetComponent<engine::ParticleSystem>()->particleCount(), 0) << "sparks fly";
        EXPECT_EQ(clip.GetComponent<engine::BoxCollider>()->size(), colliderSize) << "the collider is not touched";
        EXPECT_EQ(clip.transform().localScale(), clipScale) << "nor the transform";
    }
    Steps(int(SnapPop::DURATION / STEP) + 2);
    EXPECT_FALSE(clip.GetComponent<SnapPop>()->Popping());
    EXPECT_EQ(Shapes(clip), clipAtRest);
    EXPECT_EQ(Shapes(buckle.gameObject()), buckleAtRest);
}

}  // namespace
