// What a player can read from the straps before and during the drive, on every level of the build
// list: a buckled strap lies on the items it holds and leaves daylight over the ones it misses,
// whatever the plan; and no strap is ever drawn longer than its rope.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/HoldSettle.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/StrapHold.h"
#include "game/gameplay/StuffBehavior.h"
#include "ShippedGameFixture.h"

namespace {

// Where a strap crosses an item it holds, its lower edge is drawn this close to the top of the
// item's stack; over an item the plan leaves loose, every strap leaves at least this much daylight.
constexpr float LYING_PX = 4.0f;
constexpr float DAYLIGHT_PX = 20.0f;
// No strap is drawn longer than this many times its rope.
constexpr float LONGEST_DRAWN = 1.1f;

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j;
}

// (level, scene file) of each distinct level file of the build list, played as the level of the
// first scene that uses it.
std::vector<std::pair<int, std::string>> LevelFiles() {
    std::vector<std::pair<int, std::string>> out;
    const nlohmann::json build = ReadJson(std::string(HAUL_SOURCE_DIR) + "/assets/scenes/build.json");
    if (!build.is_object() || !build["scenes"].is_array()) return out;
    const auto& scenes = build["scenes"];
    std::set<std::string> seen;
    for (size_t n = 1; n + 1 < scenes.size(); ++n)
        if (seen.insert(scenes[n].get<std::string>()).second)
            out.emplace_back(static_cast<int>(n), scenes[n].get<std::string>());
    return out;
}

std::vector<int> Levels() {
    std::vector<int> out;
    for (auto& [n, file] : LevelFiles()) out.push_back(n);
    return out;
}

using Plan = std::vector<std::pair<std::string, std::string>>;  // (clip path, buckle name)

std::string PlanText(const Plan& plan) {
    if (plan.empty()) return "(none)";
    std::string s;
    for (auto& [clip, buckle] : plan) s += (s.empty() ? "" : " ") + clip.substr(0, clip.find('/')) + ">" + buckle;
    return s;
}

float Length(const std::vector<glm::vec3>& line) {
    float length = 0;
    for (size_t i = 1; i < line.size(); ++i) length += glm::distance(line[i - 1], line[i]);
    return length;
}

glm::vec2 Screen(const glm::vec3& world) {
    const glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// A real level loaded through the whole game flow, its clips put into buckles directly.
class LevelLobby : public ShippedGameTest {
protected:
    void Load(int level) {
        ASSERT_TRUE(StartAtLevel(level));
        ASSERT_TRUE(RunUntil(LevelState::Ready, 30)) << "level " << level << " loads";
        Frames(SETTLE_FRAMES);  // the loose ropes come to rest
    }

    template <class T>
    std::vector<T*> ByName() {
        std::vector<T*> all = engine::FindObjectsOfType<T>();
        std::sort(all.begin(), all.end(), [](T* a, T* b) { return a->gameObject().name < b->gameObject().name; });
        return all;
    }
    std::vector<SpringBoneSpawner*> Straps() { return ByName<SpringBoneSpawner>(); }
    BuckleBehavior* Buckle(const std::string& name) {
        for (BuckleBehavior* b : ByName<BuckleBehavior>())
            if (b->gameObject().name == name) return b;
        return nullptr;
    }
    SpringBoneSpawner* StrapOf(const std::string& clipPath) {
        const std::string strap = clipPath.substr(0, clipPath.find('/'));
        for (SpringBoneSpawner* s : Straps())
            if (s->gameObject().name == strap) return s;
        return nullptr;
    }

    // Every plan: each clip to a different buckle or left free.
    std::vector<Plan> EveryPlan() {
        std::vector<std::string> clips, buckles;
        for (SpringBoneSpawner* s : Straps()) clips.push_back(s->gameObject().name + "/Clip");
        for (BuckleBehavior* b : ByName<BuckleBehavior>()) buckles.push_back(b->gameObject().name);
        std::vector<Plan> out;
        Plan plan;
        std::vector<bool> used(buckles.size(), false);
        std::function<void(size_t)> next = [&](size_t k) {
            if (k == clips.size()) {
                out.push_back(plan);
                return;
            }
            next(k + 1);  // left free
            for (size_t b = 0; b < buckles.size(); ++b) {
                if (used[b]) continue;
                used[b] = true;
                plan.emplace_back(clips[k], buckles[b]);
                next(k + 1);
                plan.pop_back();
                used[b] = false;
            }
        };
        next(0);
        return out;
    }

    // The clip put into the buckle as a drop there does.
    void Fasten(const std::string& clipPath, const std::string& buckleName) {
        SpringBoneSpawner* strap = StrapOf(clipPath);
        BuckleBehavior* buckle = Buckle(buckleName);
        ASSERT_TRUE(strap && buckle) << clipPath << " to " << buckleName;
        engine::Transform& b = buckle->transform();
        engine::Transform& clip = strap->pivot->transform();
        clip.SetPosition(b.position() + b.right());
        clip.SetEulerAngles({0, 0, b.eulerAngles().z + 180});
        buckle->Occupy(clip);
        strap->PullTight();
    }
    // Every clip back where it started and every buckle free, as a reset puts them; the ropes
    // ease back into hanging and come to rest as they do in the lobby (a rope measured halfway
    // through that ease is a blend of its taut and hanging shapes that no player reads a plan from).
    void Unfasten() {
        for (BuckleBehavior* b : ByName<BuckleBehavior>()) b->occupied = false;
        for (SpringBoneSpawner* s : Straps()) {
            if (auto* clip = s->pivot->GetComponent<ClipProperties>()) clip->ResetTransform();
        }
        Frames(SETTLE_FRAMES);
    }
    static constexpr int SETTLE_FRAMES = 30;

};

// One item as the test sees it: its outline in the strap plane and the objects of the scene.
struct Seen {
    engine::GameObject* object;
    StrapHold::Item item;
    float left, right, bottom;
};

// A strap whose rope is too short to lie along the whole top of a low item it holds, on its way up
// to a taller neighbour or down to a buckle just past it, still lies on that item: bent over the end
// of its top, within its rope.
TEST(StrapHoldGeometry, AStrapTooShortToLieAlongAHeldTopBendsOverItsEnd) {
    using Shape = StrapHold::Shape;
    auto crate = [](float left, float right, float top) {
        return StrapHold::Item{{Shape::Box(left, right, 1, top)},
                               Shape::Box(left, right, top - 0.05f, top + StrapHold::CATCH_HEIGHT),
                               true};
    };
    constexpr float HALF = 0.065f;
    struct Case {
        const char* what;
        glm::vec2 from, to;
        std::vector<StrapHold::Item> items;
        std::vector<bool> held;
        float longest;
    } cases[] = {
        {"up from a low crate to a tall one",
         {-1.5f, 1.3f},
         {1.4f, 3.9f},
         {crate(-1.15f, -0.55f, 1.6f), crate(-0.45f, 0.25f, 2.5f), crate(0.4f, 1.1f, 2.0f)},
         {true, true, false},
         4.31f},
        {"down over a low box to a buckle past it",
         {-1.5f, 2.4f},
         {1.4f, 1.4f},
         {crate(-1.2f, -0.4f, 1.4f), crate(-0.25f, 0.25f, 2.1f), crate(0.35f, 1.15f, 1.4f)},
         {false, true, true},
         3.40f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<glm::vec2> line = StrapHold::LyingPath(c.from, c.to, c.items, c.held, HALF, c.longest);
        float length = 0;
        for (size_t i = 1; i < line.size(); ++i) length += glm::distance(line[i - 1], line[i]);
        EXPECT_LE(length, c.longest);
        for (size_t i = 0; i < c.items.size(); ++i) {
            if (!c.held[i]) continue;
            float left, right, gap = 1e9f;
            StrapHold::Extent(c.items[i], left, right);
            for (int k = 0; k <= 50; ++k) {
                const float x = left + 0.005f + (right - left - 0.01f) * static_cast<float>(k) / 50;
                const auto y = StrapHold::HeightAt(line, x);
                const auto top = StrapHold::StackTopAt(c.items, x);
                if (y && top) gap = std::min(gap, *y - HALF - *top);
            }
            EXPECT_GE(gap, -1e-3f) << "item " << i << " is never cut";
            EXPECT_LT(gap, 0.01f) << "held item " << i << " has the strap on it";
        }
    }
}

class StrapLegibilityTest : public LevelLobby, public ::testing::WithParamInterface<int> {};

// Every plan the exhaustive level check plays, in the lobby at 540 x 960.
TEST_P(StrapLegibilityTest, HeldItemsHaveTheStrapOnTopAndLooseOnesDaylight) {
    Load(GetParam());
    if (HasFatalFailure()) return;
    std::vector<std::string> faults;
    float closestDaylight = 1e9f, worstLying = 0;
    int heldFromTheSide = 0;
    const std::vector<Plan> plans = EveryPlan();
    for (const Plan& plan : plans) {
        for (auto& [clip, buckle] : plan) Fasten(clip, buckle);
        Frames(1);  // drawn
        std::vector<engine::GameObject*> objects;
        const std::vector<StrapHold::Item> items = SpringBoneSpawner::CargoOutlines(objects);
        ASSERT_FALSE(items.empty());
        std::set<engine::GameObject*> held;
        for (SpringBoneSpawner* s : Straps())
            for (engine::GameObject* go : s->HeldItems()) held.insert(go);
        for (size_t i = 0; i < items.size(); ++i) {
            float left, right;
            StrapHold::Extent(items[i], left, right);
            float bottom = 1e9f;
            for (auto& shape : items[i].solid) bottom = std::min(bottom, shape.bottom);
            const bool isHeld = held.count(objects[i]) > 0;
            // Held: the closest approach of the straps that hold it; loose: of every strap over it.
            float closest = 1e9f;
            bool shadowed = false;  // a held item: a contact shadow drawn on it
            for (SpringBoneSpawner* s : Straps()) {
                const auto holds = s->HeldItems();
                if (isHeld && std::find(holds.begin(), holds.end(), objects[i]) == holds.end()) continue;
                auto* line = s->GetComponent<engine::LineRenderer>();
                std::vector<glm::vec2> drawn;
                float z = 0;
                for (const glm::vec3& p : line->positions()) {
                    drawn.emplace_back(p);
                    z = p.z;
                }
                const float half = line->width() * 0.5f;
                float gap = 1e9f;
                bool over = false;
                // Across the item's width, its corners included (a strap bent over the corner of a
                // low item on its way up to a tall one lies on that corner).
                constexpr int SAMPLES = 40;
                for (int k = 0; k <= SAMPLES; ++k) {
                    const float x = left + 0.005f + (right - left - 0.01f) * static_cast<float>(k) / SAMPLES;
                    const auto y = StrapHold::HeightAt(drawn, x);
                    const auto top = StrapHold::StackTopAt(items, x);
                    if (!y || !top || *y < bottom) continue;  // not over it
                    over = true;
                    const glm::vec2 edge = Screen({x, *y - half, z}), surface = Screen({x, *top, z});
                    const float px = glm::distance(edge, surface) * (*y - half >= *top ? 1.0f : -1.0f);
                    gap = std::min(gap, px);
                }
                if (over) closest = std::min(closest, gap);
                if (isHeld && over) {
                    std::vector<std::vector<glm::vec3>> contacts;
                    s->DrawnStrap(half, &contacts);
                    for (const auto& stretch : contacts)
                        for (const glm::vec3& p : stretch) shadowed = shadowed || (left <= p.x && p.x <= right);
                }
            }
            const std::string where = "plan " + PlanText(plan) + ", " + objects[i]->name;
            char buf[64];
            if (isHeld && closest > 1e8f) {
                // Held by a strap that only passes beside it (down past a drum's shoulder, or a
                // strap looping beside the load to a buckle on its own side): it crosses no top.
                ++heldFromTheSide;
            } else if (isHeld) {
                worstLying = std::max(worstLying, std::fabs(closest));
                std::snprintf(buf, sizeof buf, "%.1f px", closest);
                if (std::fabs(closest) > LYING_PX)
                    faults.push_back(where + " is held, the strap lies " + buf + " off its top");
                else if (!shadowed) faults.push_back(where + " is held, the strap on it casts no contact shadow");
            } else if (closest < 1e8f) {
                closestDaylight = std::min(closestDaylight, closest);
                std::snprintf(buf, sizeof buf, "%.1f px", closest);
                if (closest < DAYLIGHT_PX)
                    faults.push_back(where + " is loose with only " + buf + " of daylight under a strap");
            }
        }
        Unfasten();
    }
    const float pxPerUnit = glm::distance(Screen({0, 1, 0}), Screen({0, 2, 0}));
    std::printf(
        "level %d (%.0f px a unit): %zu plans; held items at most %.1f px off the strap (%d held by a strap beside "
        "them only); loose ones at least %.1f px under one\n",
        GetParam(), pxPerUnit, plans.size(), worstLying, heldFromTheSide, closestDaylight);
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "level " << GetParam() << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(Levels, StrapLegibilityTest, ::testing::ValuesIn(Levels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "level" + std::to_string(info.param);
                         });

// A level's solution, its idle run (nothing fastened) and each of its decoys.
struct Drive {
    int level;
    std::string name;
    Plan plan;
};

std::vector<Drive> Drives() {
    std::vector<Drive> out;
    for (auto& [n, file] : LevelFiles()) {
        const nlohmann::json scene = ReadJson(std::string(HAUL_SOURCE_DIR) + "/assets/scenes/" + file);
        if (!scene.is_object()) continue;
        auto planOf = [](const nlohmann::json& steps) {
            Plan plan;
            if (steps.is_array())
                for (auto& step : steps) plan.emplace_back(step.value("clip", ""), step.value("buckle", ""));
            return plan;
        };
        out.push_back({n, "solution", planOf(scene.value("solution", nlohmann::json::array()))});
        out.push_back({n, "idle", {}});
        int k = 0;
        for (auto& decoy : scene.value("decoys", nlohmann::json::array()))
            out.push_back({n, "decoy" + std::to_string(++k), planOf(decoy)});
    }
    return out;
}

class DrawnStrapLengthTest : public LevelLobby, public ::testing::WithParamInterface<Drive> {};

// Through the whole drive, the vehicle letting go of the ropes included, every frame: a strap is
// drawn as the rope it is, never stretched from its anchor to bones left behind on the road. And
// what the lobby showed held is what locks onto a rope when the drive begins.
TEST_P(DrawnStrapLengthTest, NoStrapIsDrawnLongerThanItsRope) {
    const Drive& drive = GetParam();
    Load(drive.level);
    if (HasFatalFailure()) return;
    for (auto& [clip, buckle] : drive.plan) Fasten(clip, buckle);
    Frames(1);
    // Its rope: the chain, or as long as the ratchet pulled it over the load when it was buckled
    // (a clip may be buckled a little beyond the chain's own length, its joints opened a little).
    std::map<SpringBoneSpawner*, float> rope;
    for (SpringBoneSpawner* s : Straps()) {
        std::vector<glm::vec3> taut = s->TautPath();
        rope[s] = std::max(s->ChainLength(), s->Holding() ? Length(taut) : 0.0f);
    }
    // What the lobby said the straps hold, to set against what locked onto a rope in the drive.
    std::set<std::string> heldInTheLobby;
    for (SpringBoneSpawner* s : Straps())
        for (engine::GameObject* item : s->HeldItems()) heldInTheLobby.insert(item->name);
    GameController* gc = Controller();
    ASSERT_NE(gc, nullptr);
    gc->StartGame();
    std::set<std::string> lockedOnARope;
    float longest = 0;
    std::string where;
    bool released = false;
    for (int frame = 0; frame < 60 * 15 && gc->State() != LevelState::Won && gc->State() != LevelState::Lost; ++frame) {
        Frames(1);
        for (StuffBehavior* item : engine::FindObjectsOfType<StuffBehavior>())
            if (item->lockedByStrap) lockedOnARope.insert(item->gameObject().name);
        for (SpringBoneSpawner* s : Straps()) {
            released = released || s->Released();
            ASSERT_GT(rope[s], 0);
            const float ratio = Length(s->GetComponent<engine::LineRenderer>()->positions()) / rope[s];
            if (ratio > longest) {
                longest = ratio;
                where =
                    s->gameObject().name + " at frame " + std::to_string(frame) + (s->Released() ? " (let go)" : "");
            }
        }
    }
    EXPECT_TRUE(gc->State() == LevelState::Won || gc->State() == LevelState::Lost);
    std::printf("level %d %s: longest drawn strap %.3f of its rope (%s)%s\n", drive.level, drive.name.c_str(), longest,
                where.c_str(), released ? "; the ropes were let go" : "");
    EXPECT_LE(longest, LONGEST_DRAWN) << where;
    // The lobby's hold is the drive's: every item it showed held locked onto a rope, and no other.
    auto names = [](const std::set<std::string>& set) {
        std::string out;
        for (const std::string& n : set) out += " " + n;
        return out.empty() ? std::string(" none") : out;
    };
    EXPECT_EQ(heldInTheLobby, lockedOnARope) << "held in the lobby:" << names(heldInTheLobby)
                                             << "; locked onto a rope in the drive:" << names(lockedOnARope);
}

INSTANTIATE_TEST_SUITE_P(Levels, DrawnStrapLengthTest, ::testing::ValuesIn(Drives()),
                         [](const ::testing::TestParamInfo<Drive>& info) {
                             return "level" + std::to_string(info.param.level) + "_" + info.param.name;
                         });

class HoldSettleTest : public LevelLobby, public ::testing::WithParamInterface<Drive> {};

// Each item a strap is pulled tight over settles a little as it is, the items it misses stay as
// they were; only the drawing moves, and it comes back to rest.
TEST_P(HoldSettleTest, HeldItemsSettleAndMissedOnesStayStill) {
    const Drive& drive = GetParam();
    Load(drive.level);
    if (HasFatalFailure()) return;
    struct Placed {
        glm::vec3 position;
        std::vector<glm::vec3> offsets;
    };
    std::map<StuffBehavior*, Placed> before;
    for (StuffBehavior* item : engine::FindObjectsOfType<StuffBehavior>()) {
        Placed p{item->transform().position(), {}};
        for (auto* r : item->gameObject().GetComponentsInChildren<engine::MeshRenderer>())
            p.offsets.push_back(r->offset);
        before[item] = p;
    }
    for (auto& [clip, buckle] : drive.plan) Fasten(clip, buckle);
    std::set<engine::GameObject*> held;
    for (SpringBoneSpawner* s : Straps())
        for (engine::GameObject* go : s->HeldItems()) held.insert(go);
    Frames(3);
    for (auto& [item, was] : before) {
        SCOPED_TRACE(item->gameObject().name);
        auto* settle = item->GetComponent<HoldSettle>();
        const bool settling = settle && settle->Settling() && settle->Dip() > 0;
        EXPECT_EQ(settling, held.count(&item->gameObject()) > 0) << "held items settle, missed ones do not";
        EXPECT_EQ(item->transform().position(), was.position) << "only the drawing moves";
    }
    Frames(60);
    for (auto& [item, was] : before) {
        std::vector<glm::vec3> offsets;
        for (auto* r : item->gameObject().GetComponentsInChildren<engine::MeshRenderer>()) offsets.push_back(r->offset);
        EXPECT_EQ(offsets, was.offsets) << item->gameObject().name << " is drawn at rest again";
    }
}

std::vector<Drive> Decoys() {
    std::vector<Drive> out;
    for (Drive& d : Drives())
        if (d.name == "decoy1") out.push_back(d);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, HoldSettleTest, ::testing::ValuesIn(Decoys()),
                         [](const ::testing::TestParamInfo<Drive>& info) {
                             return "level" + std::to_string(info.param.level);
                         });

}  // namespace
