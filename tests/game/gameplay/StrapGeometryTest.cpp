// The real levels, played in this process by the built-in player: what the player sees of each
// strap when the truck sets off, and how the ropes keep their length through the whole drive.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/autoplay/BotPlayer.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/StuffBehavior.h"
#include "support/EngineTest.h"
#include "ShippedGameFixture.h"

namespace {

constexpr float BONE_HALF = 0.1f;  // each joint meets the bodies it links 0.1 from their centres
constexpr float ROPE_OFFSET = 1.0f;
// The clip as drawn, in its own frame: its body and, behind it, the end of its webbing.
constexpr float CLIP_BACK = 0.36f, CLIP_FRONT = 0.17f, CLIP_HALF_HEIGHT = 0.12f;

struct Item {
    std::string name;
    float left, right, top;
    // A drum or a pipe lying along the truck: the circle of its outline in the strap plane.
    float radius = 0;
    glm::vec2 centre{0};
    // How high the item's outline stands over x.
    float TopAt(float x) const {
        if (radius <= 0) return top;
        const float dx = x - centre.x;
        return centre.y + std::sqrt(std::max(0.0f, radius * radius - dx * dx));
    }
};

glm::vec2 Screen(const glm::vec3& world) {
    glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// Height of the polyline over x (the highest crossing), if it passes over x at all.
std::optional<float> LineHeightAt(const std::vector<glm::vec3>& line, float x) {
    std::optional<float> best;
    for (size_t i = 1; i < line.size(); ++i) {
        glm::vec3 a = line[i - 1], b = line[i];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
        float y = std::abs(b.x - a.x) < 1e-6f ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        best = std::max(best.value_or(y), y);
    }
    return best;
}

// Largest gap between the two halves of any joint of the strap's chain: anchor - bones - clip.
float WidestJoint(const SpringBoneSpawner& strap) {
    float widest = 0;
    auto end = [](const engine::GameObject& body, float along) {
        return body.transform().TransformPoint(glm::vec3(along, 0, 0));
    };
    for (size_t i = 1; i < strap.bones.size(); ++i)
        if (strap.bones[i] && strap.bones[i - 1]) {
            // The first joint meets the anchor on the anchor's side facing the clip.
            glm::vec3 previous = i == 1 ? strap.bones[0]->transform().TransformPoint(glm::vec3(BONE_HALF, 0, 0))
                                        : end(*strap.bones[i - 1], BONE_HALF);
            float gap = glm::distance(previous, end(*strap.bones[i], -BONE_HALF));
            widest = std::max(widest, gap);
        }
    return widest;
}

// One real level (Level()) played by the built-in player, dragging each clip in DragSeconds().
template <class Param>
class PlayedLevel : public ShippedGameTest, public ::testing::WithParamInterface<Param> {
protected:
    virtual int Level() const = 0;
    virtual float DragSeconds() const { return BotPlayer::DRAG_SECONDS; }

    void SetUp() override {
        ShippedGameTest::SetUp();
        UseShippedGame();
        bot = std::make_unique<BotPlayer>(BotPlayer::Mode::STRAP);
        bot->dragSeconds = DragSeconds();
        ASSERT_TRUE(StartAtLevel(Level()));
    }
    void TearDown() override {
        bot.reset();
        ShippedGameTest::TearDown();
    }

    std::vector<SpringBoneSpawner*> Straps() { return engine::FindObjectsOfType<SpringBoneSpawner>(); }
    std::vector<Item> Items() {
        std::vector<Item> out;
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Stuff")) {
            glm::vec3 c = go->transform().position();
            if (auto* box = go->GetComponent<engine::BoxCollider>()) {
                glm::vec3 half = box->size() * 0.5f;
                out.push_back({go->name, c.x - half.x, c.x + half.x, c.y + half.y});
            } else if (auto* drum = go->GetComponent<engine::CylinderCollider>()) {
                const float r = drum->radius();
                out.push_back({go->name, c.x - r, c.x + r, c.y + r, r, glm::vec2(c)});
            } else {  // a bundle of pipes: the outline of its pipes
                glm::vec3 lo(1e9f), hi(-1e9f);
                for (auto* pipe : go->GetComponentsInChildren<engine::CylinderCollider>()) {
                    if (pipe->gameObject().layer != go->layer) continue;  // not the catch
                    glm::vec3 a, b;
                    pipe->GetBounds(a, b);
                    lo = glm::min(lo, a);
                    hi = glm::max(hi, b);
                }
                if (lo.x < hi.x) out.push_back({go->name, lo.x, hi.x, hi.y});
            }
        }
        return out;
    }
    bool Buckled(const SpringBoneSpawner& strap) {
        for (auto* buckle : engine::FindObjectsOfType<BuckleBehavior>())
            if (buckle->Occupied() && buckle->occupyBuckle && buckle->occupyBuckle.Get() == &strap.pivot->transform()) return true;
        return false;
    }

    std::unique_ptr<BotPlayer> bot;
};

class StrapGeometryTest : public PlayedLevel<int> {
protected:
    int Level() const override { return GetParam(); }
};

// The same levels with the clips dragged at the bot's pace and in a hurry.
class StrapDragTest : public PlayedLevel<std::tuple<int, float>> {
protected:
    int Level() const override { return std::get<0>(GetParam()); }
    float DragSeconds() const override { return std::get<1>(GetParam()); }
};

TEST_P(StrapGeometryTest, BuckledStrapsRunOverTheLoadFromAnchorToClip) {
    ASSERT_TRUE(RunUntil(LevelState::Driving, 30)) << "the bot straps the level and presses start";
    auto items = Items();
    int buckled = 0;
    for (SpringBoneSpawner* strap : Straps()) {
        if (!Buckled(*strap)) continue;
        ++buckled;
        SCOPED_TRACE(strap->gameObject().name);
        const auto& line = strap->GetComponent<engine::LineRenderer>()->positions();
        ASSERT_GE(line.size(), 2u);
        // The drawn strap starts on the anchor block (drawn in the near plane) and ends on the clip
        // (its body and the end of its webbing), within a few pixels.
        glm::vec3 anchorDrawn = strap->anchor->transform().position() + glm::vec3(0, 0, -ROPE_OFFSET);
        // The nearest point of the clip's drawn outline (body and webbing) to the strap's end.
        engine::Transform& clip = strap->pivot->transform();
        glm::vec3 local = clip.InverseTransformPoint(line.back());
        glm::vec3 onClip = clip.TransformPoint(glm::vec3(std::clamp(local.x, -CLIP_BACK, CLIP_FRONT),
                                                         std::clamp(local.y, -CLIP_HALF_HEIGHT, CLIP_HALF_HEIGHT), local.z));
        EXPECT_LT(glm::distance(Screen(line.front()), Screen(anchorDrawn)), 4.0f);
        EXPECT_LT(glm::distance(Screen(line.back()), Screen(onClip)), 6.0f) << "the strap ends on its clip";
        // It lies on the load's near face, and wherever it crosses an item it runs above its top.
        for (auto& p : line) EXPECT_NEAR(p.z, clip.position().z, 0.05f) << "the clip and the strap share the near plane";
        float highest = -1e9f;
        for (auto& p : line) highest = std::max(highest, p.y);
        // (The line joins every second bone, so over an item's edge it may cut the corner.)
        for (const Item& item : items)
            for (float x = item.left + 0.15f; x < item.right - 0.15f; x += 0.05f)
                if (auto y = LineHeightAt(line, x)) {
                    EXPECT_GT(*y, item.TopAt(x)) << item.name << " at x " << x << ": the strap must pass over it, not through it";
                    EXPECT_GT(highest, item.top);
                }
    }
    EXPECT_GT(buckled, 0);
}

TEST_P(StrapDragTest, RopesKeepTheirLengthThroughTheWholeDrive) {
    ASSERT_TRUE(RunUntil(LevelState::Armed, 30));
    float widestCarried = 0, widestStrapping = 0, widestDriving = 0;
    auto* gc = Controller();
    auto* dragging = engine::FindObjectOfType<DraggingSystem>();
    ASSERT_NE(dragging, nullptr);
    // Strapping (loose ropes settling, clips dragged and snapped), then the drive to its end.
    for (int frame = 0; frame < 60 * 20 && gc->State() != LevelState::Won && gc->State() != LevelState::Lost; ++frame) {
        Frames(1);
        for (SpringBoneSpawner* strap : Straps()) {
            const bool carried = dragging->draggingClip && dragging->currentClip &&
                                 dragging->currentClip->transform().parent() == &strap->transform();
            float& widest = gc->State() == LevelState::Driving ? widestDriving : carried ? widestCarried : widestStrapping;
            widest = std::max(widest, WidestJoint(*strap));
        }
    }
    EXPECT_EQ(gc->State(), LevelState::Won);
    std::printf("level %d, drags of %.2f s: widest joint %.3f while carried, %.3f otherwise while strapping, %.3f while driving\n",
                Level(), DragSeconds(), widestCarried, widestStrapping, widestDriving);
    // Measured on levels 1-10 at both paces: at most 0.03 while the clip is carried (the rope is
    // laid to it every frame; while the chain chased the clip it was 0.26-0.87 at the bot's pace
    // and 1.0-1.7 in a hurry), at most 0.064 otherwise, before and through the drive (a buckled rope
    // lies on its taut path, which is a little longer than the chain; loose ones hang at rest and
    // ride the truck as they hang). A torn or flailing rope opens its joints by whole units.
    EXPECT_LT(widestCarried, 0.05f) << "a carried rope keeps its length, however fast the clip goes";
    EXPECT_LT(widestStrapping, 0.1f) << "a buckled or hanging rope keeps its length";
    EXPECT_LT(widestDriving, 0.1f) << "a rope riding the truck keeps its length";
}

// The fault a slow frame once caused: the held clip jumped and pulled its chain through a guide, so
// the rope lay under the load when the truck set off. However the chain lies when the clip is
// buckled (here: every bone thrown down onto the deck, through the load's guides), the ratchet
// lays it over the load at the start and the level is won.
TEST_P(StrapGeometryTest, ABuckledRopeLiesOverTheLoadAtTheStartWhateverTheDragDidToIt) {
    ASSERT_TRUE(RunUntil(LevelState::Armed, 30));
    auto* gc = Controller();
    bool scrambled = false;
    for (int frame = 0; frame < 60 * 30 && gc->State() != LevelState::Driving; ++frame) {
        Frames(1);
        if (scrambled) continue;
        for (SpringBoneSpawner* strap : Straps())
            if (Buckled(*strap)) {
                for (size_t i = 1; i < strap->bones.size(); ++i)
                    strap->bones[i]->transform().SetPosition({0.05f * static_cast<float>(i) - 0.4f, 1.05f, strap->anchor->transform().position().z});
                scrambled = true;
            }
    }
    ASSERT_TRUE(scrambled);
    ASSERT_EQ(gc->State(), LevelState::Driving);
    auto items = Items();
    for (SpringBoneSpawner* strap : Straps()) {
        if (!Buckled(*strap)) continue;
        SCOPED_TRACE(strap->gameObject().name);
        for (const Item& item : items) {
            // Every bone over the middle of an item the rope crosses lies above its top.
            for (size_t i = 1; i < strap->bones.size(); ++i) {
                glm::vec3 p = strap->bones[i]->transform().position();
                if (p.x > item.left + 0.15f && p.x < item.right - 0.15f) {
                    EXPECT_GT(p.y, item.TopAt(p.x)) << item.name << ", bone " << i;
                }
            }
        }
    }
    EXPECT_TRUE(RunUntil(LevelState::Won, 20));
}

// Before anyone touches them, loose straps hang still from their anchors with the clip at the end
// of the rope, within a second of the level appearing.
TEST_P(StrapGeometryTest, LooseStrapsHangAtRestFromTheStart) {
    bot.reset();  // nobody plays
    Frames(60);
    auto straps = Straps();
    ASSERT_FALSE(straps.empty());
    for (SpringBoneSpawner* strap : straps) {
        SCOPED_TRACE(strap->gameObject().name);
        float fastest = 0;
        for (size_t i = 1; i < strap->bones.size(); ++i)
            if (auto* body = strap->bones[i]->GetComponent<engine::Rigidbody>()) fastest = std::max(fastest, glm::length(body->velocity()));
        EXPECT_LT(fastest, 0.05f) << "a hanging rope is at rest";
        EXPECT_LT(WidestJoint(*strap), 0.02f);
        // The last bone meets the clip.
        auto* joint = strap->pivot->GetComponent<engine::CharacterJoint>();
        ASSERT_NE(joint, nullptr);
        glm::vec3 clipEnd = strap->pivot->transform().TransformPoint(joint->anchor());
        glm::vec3 boneEnd = strap->bones.back()->transform().TransformPoint(joint->connectedAnchor());
        EXPECT_LT(glm::distance(clipEnd, boneEnd), 0.02f);
    }
}

// Level 3: one strap over a big drum and a small one. Pulled tight, the rope wraps the big drum:
// every bone over its upper half lies on the circle round it (the drum's radius, the guide's gap
// and a bone's radius from its axis), where a rope over a square guide would bridge its corners
// and stand off its shoulders by a tenth of a unit.
class DrumLevelTest : public PlayedLevel<int> {
protected:
    int Level() const override { return 3; }
};

TEST_F(DrumLevelTest, ABuckledStrapWrapsTheDrumItRunsOver) {
    ASSERT_TRUE(RunUntil(LevelState::Driving, 30));
    Frames(1);
    const Item* drum = nullptr;
    auto items = Items();
    for (const Item& item : items)
        if (item.radius > 0 && (!drum || item.radius > drum->radius)) drum = &item;
    ASSERT_NE(drum, nullptr) << "level 3 carries drums";
    constexpr float GUIDE_GAP = 0.03f;
    int onTheDrum = 0;
    for (SpringBoneSpawner* strap : Straps()) {
        if (!Buckled(*strap)) continue;
        for (size_t i = 1; i < strap->bones.size(); ++i) {
            const glm::vec3 p = strap->bones[i]->transform().position();
            const glm::vec2 off = glm::vec2(p) - drum->centre;
            if (off.y < drum->radius * 0.5f || std::fabs(off.x) > drum->radius * 0.8f) continue;
            EXPECT_NEAR(glm::length(off), drum->radius + GUIDE_GAP + BONE_HALF, 0.02f) << "bone " << i << " at x " << p.x;
            ++onTheDrum;
        }
    }
    EXPECT_GE(onTheDrum, 3) << "the strap runs over the big drum";
    EXPECT_TRUE(RunUntil(LevelState::Won, 20));
}

INSTANTIATE_TEST_SUITE_P(Levels, StrapGeometryTest, ::testing::Range(1, 11));
// A drag over the load in a quarter of a second carries the clip at up to about 20 units a second.
INSTANTIATE_TEST_SUITE_P(Levels, StrapDragTest, ::testing::Combine(::testing::Range(1, 11), ::testing::Values(BotPlayer::DRAG_SECONDS, 0.25f)));

}  // namespace
