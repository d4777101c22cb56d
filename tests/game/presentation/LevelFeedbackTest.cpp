// The player's feedback on the real levels, played in this process: the countdown never covers
// the load, the level-1 hand shows the first move until the first grab, and a loss lets the player
// see the fallen item (the camera holds it; neither the countdown nor the fail card hides it) while
// the loss itself comes when it always did; the item that glows is the one the fail card names, and
// the card's replay shows it with the vehicle and ends on it in sight.
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ShippedLevels.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autoplay/BotPlayer.h"
#include "game/autoplay/InputScript.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/autoplay/ScriptPlayer.h"
#include "game/core/GameController.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/gameplay/LossCause.h"
#include "game/gameplay/LossReplay.h"
#include "game/gameplay/ShippedGameFixture.h"
#include "game/presentation/TutorialHand.h"
#include "game/presentation/UIController.h"

namespace {

// Phone-sized portrait windows: the desktop window, a common 9:19.5 phone, a tall 9:21 one, a
// narrow 9:19.5 one and a short 2:3 one.
const glm::ivec2 SCREENS[] = {{540, 960}, {540, 1170}, {480, 1120}, {390, 844}, {600, 900}};

int LevelCount() { return haul_test::ShippedLevelCount(); }

bool Overlap(const engine::UIRect& a, const engine::UIRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The screen rectangle of everything drawn on an object (nothing when it is behind the camera).
std::optional<engine::UIRect> Projected(const engine::GameObject& object) {
    return DrawnOnScreen(object, *engine::Camera::main());
}

// What the player must see of the level: the vehicle with its clips and buckles, and its cargo
// (which rides free of the vehicle's object through the drive).
std::vector<std::pair<std::string, engine::UIRect>> VehicleAndLoad() {
    std::vector<std::pair<std::string, engine::UIRect>> out;
    if (engine::GameObject* car = engine::GameObject::FindWithTag("Car"))
        if (auto drawn = Projected(*car)) out.emplace_back("the vehicle", *drawn);
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff"))
        if (auto drawn = Projected(*item)) out.emplace_back(item->name, *drawn);
    return out;
}

// Runs `check` once for every phone screen, as if the window had that size at this moment.
template <class F>
void OnEveryScreen(F check) {
    const int w = engine::Screen::width, h = engine::Screen::height;
    for (glm::ivec2 s : SCREENS) {
        engine::Screen::width = s.x;
        engine::Screen::height = s.y;
        check(s);
    }
    engine::Screen::width = w;
    engine::Screen::height = h;
}

std::string Name(glm::ivec2 s) { return std::to_string(s.x) + "x" + std::to_string(s.y); }

class LevelFeedbackTest : public ShippedGameTest {
protected:
    void Start(int level, std::optional<BotPlayer::Mode> mode) {
        UseShippedGame();
        if (mode) bot = std::make_unique<BotPlayer>(*mode);
        ASSERT_TRUE(StartAtLevel(level));
    }
    void TearDown() override {
        bot.reset();
        ShippedGameTest::TearDown();
    }
    UIController* UI() { return engine::FindObjectOfType<UIController>(); }
    engine::UIRect RectOf(const std::string& path) {
        engine::GameObject* object = ScreenLocator::Find(path);
        EXPECT_NE(object, nullptr) << path;
        auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->ScreenRect() : engine::UIRect{};
    }

    std::unique_ptr<BotPlayer> bot;
};

// Every level strapped and driven in one run (the bot continues after each win): all through
// the countdown, on every phone screen, its label's rectangle stays clear of the vehicle (clips
// and buckles included) and of every cargo item.
TEST_F(LevelFeedbackTest, TheCountdownNeverCoversTheVehicleOrItsLoad) {
    const int levels = LevelCount();
    Start(1, BotPlayer::Mode::STRAP);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(RunUntil(LevelState::Driving, 40));
        ASSERT_EQ(Controller()->currentLevel, level);
        engine::Text* label = UI()->countDownText.Get();
        ASSERT_NE(label, nullptr);
        int checked = 0;
        while (Controller()->State() == LevelState::Driving) {
            if (label->enabled())
                OnEveryScreen([&](glm::ivec2 screen) {
                    engine::UIRect count = label->GetComponent<engine::RectTransform>()->ScreenRect();
                    ASSERT_GT(count.size().x, 0);
                    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff"))
                        ASSERT_TRUE(Projected(*item)) << item->name;
                    for (const auto& [what, drawn] : VehicleAndLoad())
                        ASSERT_FALSE(Overlap(count, drawn))
                            << "the countdown covers " << what << " on a " << Name(screen) << " screen at t "
                            << engine::Time::time << ": countdown y " << count.min.y << ".." << count.max.y << ", "
                            << what << " x " << drawn.min.x << ".." << drawn.max.x << " y " << drawn.min.y << ".."
                            << drawn.max.y;
                    ++checked;
                });
            Frames(5);
        }
        EXPECT_GT(checked, 40) << "the countdown was seen through the drive";
        ASSERT_EQ(Controller()->State(), LevelState::Won);
    }
}

// Level 1 before the first grab: the hand presses the first clip, carries it to its buckle and
// does it again; the first grab hides it for good. Other levels leave the guide's hand at rest.
TEST_F(LevelFeedbackTest, TheLevelOneHandShowsTheFirstMoveUntilTheFirstGrab) {
    Start(1, std::nullopt);
    ASSERT_TRUE(RunUntil(LevelState::Ready, 10));
    auto* hand = engine::FindObjectOfType<TutorialHand>(true);
    ASSERT_NE(hand, nullptr);
    engine::GameObject* clip = ScreenLocator::Find("Strap1/Clip");
    ASSERT_NE(clip, nullptr);
    const glm::vec2 clipAt = *ScreenLocator::ScreenPoint(*clip);
    const glm::vec2 buckleAt = *ScreenLocator::DropScreenPoint("Buckle1");
    auto* rect = hand->GetComponent<engine::RectTransform>();

    int onClip = 0, onBuckle = 0;
    bool wasOnClip = false;
    float farthestFromBoth = 0;
    for (int frame = 0; frame < int(2.5f * TutorialHand::CYCLE * 60); ++frame) {
        Frames(1);
        ASSERT_TRUE(hand->gameObject().activeInHierarchy());
        ASSERT_TRUE(hand->Showing());
        // The fingertip of the drawn picture, where the hand points.
        engine::UIRect r = rect->ScreenRect();
        glm::vec2 tip = r.min + TutorialHand::FINGERTIP * r.size();
        bool nowOnClip = glm::distance(tip, clipAt) < 3;
        if (nowOnClip && !wasOnClip) ++onClip;
        wasOnClip = nowOnClip;
        if (glm::distance(tip, buckleAt) < 3) ++onBuckle;
        farthestFromBoth = std::max(farthestFromBoth, std::min(glm::distance(tip, clipAt), glm::distance(tip, buckleAt)));
    }
    EXPECT_GE(onClip, 2) << "the move is shown again and again";
    EXPECT_GT(onBuckle, 0) << "it ends on the buckle";
    EXPECT_GT(farthestFromBoth, 30) << "the hand travels between them";

    // The first grab.
    engine::Input::InjectPointer(engine::PointerAction::DOWN, clipAt.x, clipAt.y);
    Frames(1);
    EXPECT_EQ(Controller()->State(), LevelState::Armed);
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        ASSERT_FALSE(hand->gameObject().activeInHierarchy()) << "the hand is gone after the first grab";
    }
    engine::Input::InjectPointer(engine::PointerAction::UP, clipAt.x, clipAt.y);
    Frames(1);
    EXPECT_FALSE(hand->gameObject().activeInHierarchy());
}

class GuideHandTest : public LevelFeedbackTest, public ::testing::WithParamInterface<int> {};

// Any other lobby, on a small truck and on the long trailer: the hand presses the first free clip
// and pulls it toward the load, again and again, while the guide is up.
TEST_P(GuideHandTest, TheGuideHandPressesTheFirstFreeClipAndPullsTowardTheLoad) {
    Start(GetParam(), std::nullopt);
    ASSERT_TRUE(RunUntil(LevelState::Ready, 10));
    auto* hand = engine::FindObjectOfType<TutorialHand>(true);
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->gameObject().activeInHierarchy()) << "the guide is up";
    engine::GameObject* clip = ScreenLocator::Find("Strap1/Clip");
    ASSERT_NE(clip, nullptr);
    const glm::vec2 clipAt = *ScreenLocator::ScreenPoint(*clip);
    glm::vec2 load(0);
    int items = 0;
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff"))
        load += *ScreenLocator::ScreenPoint(item->transform().position()), ++items;
    load /= float(items);
    auto* rect = hand->GetComponent<engine::RectTransform>();

    int onClip = 0;
    bool wasOnClip = false;
    float farthest = 0, nearestToLoad = glm::distance(clipAt, load);
    for (int frame = 0; frame < int(2.5f * TutorialHand::CYCLE * 60); ++frame) {
        Frames(1);
        ASSERT_TRUE(hand->Showing());
        engine::UIRect r = rect->ScreenRect();
        glm::vec2 tip = r.min + TutorialHand::FINGERTIP * r.size();
        bool nowOnClip = glm::distance(tip, clipAt) < 3;
        if (nowOnClip && !wasOnClip) ++onClip;
        wasOnClip = nowOnClip;
        farthest = std::max(farthest, glm::distance(tip, clipAt));
        nearestToLoad = std::min(nearestToLoad, glm::distance(tip, load));
    }
    EXPECT_GE(onClip, 2) << "it presses the clip again and again";
    EXPECT_GT(farthest, 30) << "and moves away from it";
    EXPECT_LT(nearestToLoad, glm::distance(clipAt, load) - 30) << "toward the load";
}

INSTANTIATE_TEST_SUITE_P(Levels, GuideHandTest, ::testing::Values(2, 33));

// Every level's lobby, on every phone screen: the guide's hint (and the first level's card) stays
// clear of the vehicle, its clips, buckles and load (the guide's hand itself points at a clip).
TEST_F(LevelFeedbackTest, TheLobbyHintNeverCoversTheVehicle) {
    const int levels = LevelCount();
    Start(1, std::nullopt);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (level > 1) Controller()->SkipLevel();
        ASSERT_TRUE(RunUntil(LevelState::Ready, 20));
        ASSERT_EQ(Controller()->currentLevel, level);
        ASSERT_NE(ScreenLocator::Find("GuidePill"), nullptr) << "every lobby shows the hint";
        EXPECT_EQ(ScreenLocator::Find("Tutorial") != nullptr, level == 1) << "the first level's card says how to play";
        OnEveryScreen([&](glm::ivec2 screen) {
            for (const char* part : {"GuidePill", "Tutorial"}) {
                engine::GameObject* shown = ScreenLocator::Find(part);
                if (!shown) continue;
                const engine::UIRect hint = shown->GetComponent<engine::RectTransform>()->ScreenRect();
                ASSERT_GT(hint.size().x, 0);
                EXPECT_TRUE(hint.min.y >= 0 && hint.max.y <= screen.y)
                    << part << " is on a " << Name(screen) << " screen";
                for (const auto& [what, drawn] : VehicleAndLoad())
                    EXPECT_FALSE(Overlap(hint, drawn))
                        << part << " covers " << what << " on a " << Name(screen) << " screen: y " << hint.min.y << ".."
                        << hint.max.y << ", " << what << " y " << drawn.min.y << ".." << drawn.max.y;
            }
        });
    }
}

// The end cards, their buttons and the countdown are laid out above the banner strip, on every
// phone screen.
TEST_F(LevelFeedbackTest, NothingThatMattersIsUnderTheBanner) {
    Start(1, std::nullopt);
    ASSERT_TRUE(RunUntil(LevelState::Ready, 10));
    // Everything shown at once, as if a card were up over a banner.
    auto show = [](const std::string& name) {
        engine::GameObject* found = nullptr;
        engine::ForEachObject([&](engine::GameObject& go) {
            if (!found && go.name == name) found = &go;
        });
        ASSERT_NE(found, nullptr) << name;
        found->SetActive(true);
    };
    for (const char* part : {"EndGameScreen", "SuccessScreen", "FailScreen", "AdBanner", "Tutorial", "startButton", "resetButton"})
        show(part);
    UI()->countDownText->SetEnabled(true);
    OnEveryScreen([&](glm::ivec2 screen) {
        const engine::UIRect banner = RectOf("adBannerStrip");
        ASSERT_GT(banner.size().y, 0);
        EXPECT_NEAR(banner.max.y, screen.y, 1) << "the banner is at the bottom";
        for (const char* part : {"SuccessCard", "continueButton", "FailCard", "retryButton", "FailBody", "CountDown",
                                 "Tutorial", "startButton", "resetButton"}) {
            const engine::UIRect r = RectOf(part);
            EXPECT_LE(r.max.y, banner.min.y) << part << " reaches under the banner on a " << Name(screen) << " screen";
        }
    });
}

// The longest things the fail card says stay inside its text box, clear of the retry button, on
// every phone screen.
TEST_F(LevelFeedbackTest, TheFailCardsSentenceFitsItsBox) {
    Start(1, std::nullopt);
    ASSERT_TRUE(RunUntil(LevelState::Ready, 10));
    UI()->RenderEndGameScreen(false, "00:00:01");
    LossCause longest;
    longest.words = "right grey cable reel";
    longest.round = true;
    longest.gap = 0.8f;
    LossCause pipes;
    pipes.words = "orange pipes";
    pipes.plural = pipes.round = true;
    pipes.phase = LossCause::Phase::BRAKING;
    pipes.gap = 0.8f;
    for (const LossCause& cause : {longest, pipes}) {
        UI()->ShowLossCause(cause.Sentence());
        engine::Text& label = *UI()->failReason;
        OnEveryScreen([&](glm::ivec2 screen) {
            engine::RectTransform::Frame frame;
            ASSERT_TRUE(engine::RectTransform::Resolve(label.gameObject(), frame));
            const engine::UIRect box = frame.rect, button = RectOf("retryButton");
            const auto quads = label.Layout(box, label.FittedPixelSize(box, label.fontSize * frame.unit.y));
            ASSERT_FALSE(quads.empty());
            for (const auto& q : quads) {
                ASSERT_TRUE(q.min.y >= box.min.y - 1 && q.max.y <= box.max.y + 1 && q.min.x >= box.min.x - 1 && q.max.x <= box.max.x + 1)
                    << "\"" << label.text << "\" leaves its box on a " << Name(screen) << " screen";
                ASSERT_LT(q.max.y, button.min.y) << "the sentence runs into the retry button on a " << Name(screen) << " screen";
            }
        });
    }
}

class LossViewTest : public LevelFeedbackTest, public ::testing::WithParamInterface<int> {};

// Nothing strapped: the first item to touch the road is held in view by the camera until the fail
// card shows, and then it is on screen clear of the card, its badge and the banner; the countdown
// does not cover it while it falls. The loss comes LOSS_DELAY after that touch, as always.
TEST_P(LossViewTest, TheFallenItemStaysInSightAndTheLossComesOnTime) {
    Start(GetParam(), BotPlayer::Mode::IDLE);
    ASSERT_TRUE(RunUntil(LevelState::Driving, 20));
    auto* camera = engine::FindObjectOfType<CameraFollow>();
    auto* ground = engine::FindObjectOfType<GroundBehavior>();
    ASSERT_TRUE(camera && ground);
    // Frames of one physics step from here, so the touch and the loss fall on exact steps.
    const float step = 0.02f;
    int steps = 0;
    engine::GameObject* marked = nullptr;
    bool followedOverTheSide = false;
    while (ground->checking && steps < 400) {
        Frames(1, step);
        ++steps;
        // The first item to come loose is marked from then on, and the camera follows it once it
        // leaves the vehicle.
        if (!marked) marked = ground->Watch().Marked();
        if (marked) {
            // It stays marked until an item touches the road; the mark then moves to that item
            // should it be another (it came loose on the same step, or later, and fell first).
            if (ground->Watch().Marked() != marked) {
                ASSERT_FALSE(ground->checking)
                    << "the mark moved from " << marked->name << " before anything touched the road";
                ASSERT_NE(ground->Watch().Marked(), nullptr);
                for (auto* r : marked->GetComponentsInChildren<engine::MeshRenderer>())
                    EXPECT_EQ(r->sharedMaterial()->emission, glm::vec3(0)) << marked->name << " no longer glows";
                marked = ground->Watch().Marked();
            }
            for (auto* r : marked->GetComponentsInChildren<engine::MeshRenderer>())
                ASSERT_GT(r->sharedMaterial()->emission.r, 0) << marked->name << " glows";
        }
        followedOverTheSide = followedOverTheSide || (marked && camera->Held() == &marked->transform());
    }
    ASSERT_FALSE(ground->checking) << "an item touched the road";
    ASSERT_NE(marked, nullptr) << "the item that came loose was marked before anything touched the road";
    EXPECT_TRUE(followedOverTheSide) << "the camera followed " << marked->name << " as it left the vehicle";
    engine::Transform* fallen = camera->Held();
    ASSERT_NE(fallen, nullptr) << "the camera turns to the item that touched the road";
    EXPECT_TRUE(fallen->gameObject().CompareTag("Stuff"));
    const int touched = steps;

    engine::Text* label = UI()->countDownText.Get();
    while (Controller()->State() == LevelState::Driving && steps < touched + 200) {
        Frames(1, step);
        ++steps;
        if (label->enabled() && steps > touched + 15)  // once the camera has swung over to it
            OnEveryScreen([&](glm::ivec2 screen) {
                auto drawn = Projected(fallen->gameObject());
                ASSERT_TRUE(drawn) << Name(screen);
                EXPECT_FALSE(Overlap(label->GetComponent<engine::RectTransform>()->ScreenRect(), *drawn))
                    << "the countdown covers the fallen item on a " << Name(screen) << " screen: item y "
                    << drawn->min.y << ".." << drawn->max.y << " at step " << steps - touched;
            });
    }
    ASSERT_EQ(Controller()->State(), LevelState::Lost);
    // The fail card says what happened to the item that touched the road; with nothing strapped
    // it was under no strap, and the card asks for one.
    ASSERT_TRUE(ground->Watch().Cause());
    const LossCause cause = *ground->Watch().Cause();
    EXPECT_EQ(cause.item, fallen->gameObject().name);
    EXPECT_EQ(marked->name, cause.item) << "the item that glows is the one the card names";
    EXPECT_FALSE(cause.held);
    EXPECT_FALSE(cause.gap) << "no strap crossed it";
    EXPECT_EQ(UI()->failReason->text, cause.Sentence());
    EXPECT_NE(UI()->failReason->text.find(cause.words), std::string::npos) << UI()->failReason->text;
    EXPECT_NE(UI()->failReason->text.find("Buckle a strap"), std::string::npos) << UI()->failReason->text;
    EXPECT_EQ(steps - touched, int(GroundBehavior::LOSS_DELAY / step + 0.5f)) << "the loss comes 1.5 s after the touch";

    // The road's collider is off now; what lay on it is left in sight where it lay, drawn once.
    engine::GameObject* still = engine::GameObject::Find(fallen->gameObject().name + " (still)");
    ASSERT_NE(still, nullptr) << "the fallen item stays in sight";
    EXPECT_FALSE(Projected(fallen->gameObject())) << "the item itself is no longer drawn";
    // The player reads the card a while (the built-in player would retry at once).
    bot.reset();
    // As long as the card is up: the last moments of
    // the drive are drawn again (the still copy moved along the record: it came off the vehicle),
    // then the picture the loss left holds, and the item lies in sight on the road.
    int seen = 0, replayed = 0;
    float farthestBack = 0;
    const float reading = 2 * (LossReplay::SECONDS + LossReplay::HOLD_SECONDS);
    for (Frames(10, step); Controller()->State() == LevelState::Lost && steps < touched + 75 + int(reading / step);
         Frames(10, step)) {
        steps += 10;
        if (ground->LastMoments().Playing()) {
            ++replayed;
            farthestBack = std::max(farthestBack, glm::length(still->transform().position()));
            continue;
        }
        ++seen;
        EXPECT_EQ(still->transform().position(), glm::vec3(0)) << "the replay ends where the item lies";
        // The lowest drawn point (not the corner of a bounding box: a drum that rolled is round).
        glm::vec3 lowest(1e9f);
        for (auto* r : still->GetComponentsInChildren<engine::MeshRenderer>()) {
            const glm::mat4 model = r->ModelMatrix();
            for (const engine::MeshVertex& v : r->Geometry().vertices) lowest = glm::min(lowest, glm::vec3(model * glm::vec4(v.position, 1)));
        }
        EXPECT_GT(lowest.y, -0.05f) << "it lies on the road, not under it";
        OnEveryScreen([&](glm::ivec2 screen) {
            auto drawn = Projected(*still);
            ASSERT_TRUE(drawn) << Name(screen);
            EXPECT_TRUE(drawn->min.x >= 0 && drawn->min.y >= 0 && drawn->max.x <= screen.x && drawn->max.y <= screen.y)
                << "the fallen item is in the picture on a " << Name(screen) << " screen";
            for (const char* part : {"FailCard", "FailBadge", "FailBanner"}) {
                engine::UIRect r = RectOf(part);
                EXPECT_FALSE(Overlap(r, *drawn)) << part << " hides the fallen item on a " << Name(screen) << " screen: item y "
                                                 << drawn->min.y << ".." << drawn->max.y << ", " << part << " y " << r.min.y << ".."
                                                 << r.max.y;
            }
        });
    }
    EXPECT_GT(replayed, 5) << "the loss was shown again";
    EXPECT_GT(farthestBack, 0.5f) << "from before the item reached the road";
    EXPECT_GT(seen, 5) << "the fail card was up for a while";
}

INSTANTIATE_TEST_SUITE_P(Levels, LossViewTest, ::testing::Range(1, LevelCount() + 1));

// A plan that loses a level: scripted drags (a drag a second from 1.2 s, start 1.3 s after the
// last), or none at all (the idle run).
struct LostPlan {
    int level;
    std::string name;
    std::vector<std::pair<std::string, std::string>> drags;  // (clip, buckle)
};

nlohmann::json ReadScene(const std::string& file) {
    std::ifstream in(std::string(HAUL_SOURCE_DIR) + "/assets/scenes/" + file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Every open-front level's idle run and decoys (braking throws their load forward, beside the
// cab), and the first decoy of every other level.
std::vector<LostPlan> LostPlans() {
    std::vector<LostPlan> out;
    const nlohmann::json build = ReadScene("build.json");
    if (!build.is_object() || !build["scenes"].is_array()) return out;
    for (int level = 1; level <= LevelCount() && level < int(build["scenes"].size()); ++level) {
        const nlohmann::json scene = ReadScene(build["scenes"][level].get<std::string>());
        if (!scene.is_object()) continue;
        const bool openFront = scene.dump().find("\"holdStrappedAtBraking\":true") != std::string::npos;
        if (openFront) out.push_back({level, "idle", {}});
        int k = 0;
        for (const auto& decoy : scene.value("decoys", nlohmann::json::array())) {
            LostPlan plan{level, "decoy" + std::to_string(++k), {}};
            for (const auto& step : decoy) plan.drags.emplace_back(step.value("clip", ""), step.value("buckle", ""));
            out.push_back(plan);
            if (!openFront) break;
        }
    }
    return out;
}

void PrintTo(const LostPlan& plan, std::ostream* os) { *os << "level " << plan.level << " " << plan.name; }

// At the end, of the fallen item's outside turned to the camera at least this share is in sight
// times the share of its top open to the sky, and never less than SEEN_UNDER.
constexpr float SEEN = 0.6f, SEEN_UNDER = 0.1f;

class LostPlanTest : public LevelFeedbackTest, public ::testing::WithParamInterface<LostPlan> {
protected:
    // Loads the plan's level and plays it: its drags and the start, or the idle run's start.
    void Play(const LostPlan& plan) {
        if (plan.drags.empty()) {
            Start(plan.level, BotPlayer::Mode::IDLE);
            return;
        }
        Start(plan.level, std::nullopt);
        InputScript script;
        double t = 1.2;
        for (const auto& [clip, buckle] : plan.drags) {
            ScriptAction drag;
            drag.t = t;
            drag.kind = ScriptAction::DRAG;
            drag.target = clip;
            drag.to = buckle;
            script.actions.push_back(drag);
            t += 1.0;
        }
        ScriptAction start;
        start.t = t + 0.3;
        start.kind = ScriptAction::PRESS;
        start.target = "startButton";
        script.actions.push_back(start);
        player.emplace(std::move(script));
    }
    void TearDown() override {
        player.reset();
        LevelFeedbackTest::TearDown();
    }
    std::optional<ScriptPlayer> player;
};

// A ray from `from` to (2 cm short of) `to` passes through the box of the part's mesh.
bool Blocks(engine::MeshRenderer& part, glm::vec3 from, glm::vec3 to) {
    const auto& vertices = part.Geometry().vertices;
    if (vertices.empty()) return false;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const engine::MeshVertex& v : vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    const glm::mat4 inverse = glm::inverse(part.ModelMatrix());
    const glm::vec3 o(inverse * glm::vec4(from, 1)), d(inverse * glm::vec4(to - from, 0));
    float t0 = 0, t1 = 1 - 0.02f / std::max(glm::distance(from, to), 0.04f);
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The box around the item's drawn parts.
std::pair<glm::vec3, glm::vec3> BoxOf(const engine::GameObject& item) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (auto* r : item.GetComponentsInChildren<engine::MeshRenderer>()) {
        glm::vec3 a, b;
        r->WorldBounds(a, b);
        lo = glm::min(lo, a), hi = glm::max(hi, b);
    }
    return {lo, hi};
}

bool Hidden(const std::vector<engine::MeshRenderer*>& parts, glm::vec3 from, glm::vec3 to) {
    return std::any_of(parts.begin(), parts.end(), [&](engine::MeshRenderer* o) { return Blocks(*o, from, to); });
}

// The share of the item's top (a grid over the top of its box) that no part of `others` covers
// from straight above.
float OpenToTheSky(const engine::GameObject& item, const std::vector<engine::MeshRenderer*>& others) {
    const auto [lo, hi] = BoxOf(item);
    const int n = 6;
    int open = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const glm::vec3 p{glm::mix(lo.x, hi.x, (i + 0.5f) / n), hi.y, glm::mix(lo.z, hi.z, (k + 0.5f) / n)};
            open += !Hidden(others, p + glm::vec3(0, 50, 0), p);
        }
    return float(open) / float(n * n);
}

// The share of the item's outside turned to the camera (grids over the faces of its box that
// face the camera, the bottom aside) that the parts `others` do not hide.
float SeenShare(const engine::GameObject& item, const std::vector<engine::MeshRenderer*>& others) {
    const glm::vec3 eye = engine::Camera::main()->transform().position();
    const auto [lo, hi] = BoxOf(item);
    const glm::vec3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const int n = 6;
    int facing = 0, seen = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            if (axis == 1 && sign < 0) continue;  // it lies on its bottom
            glm::vec3 normal(0);
            normal[axis] = float(sign);
            const glm::vec3 centre = mid + normal * half[axis];
            if (glm::dot(eye - centre, normal) <= 0) continue;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) {
                    glm::vec3 p = centre;
                    p[u] += half[u] * 0.9f * ((i + 0.5f) / n * 2 - 1);
                    p[v] += half[v] * 0.9f * ((k + 0.5f) / n * 2 - 1);
                    ++facing;
                    seen += !Hidden(others, eye, p);
                }
        }
    return facing ? float(seen) / float(facing) : 0;
}

// The fail card shows the loss again: the replay has the vehicle and the item that touched the
// road in the picture together, above the card, and the picture it ends on shows that item where
// it lies, in the picture, clear of the card and not hidden behind the vehicle (an item thrown
// over an open front lies beside the cab, half under the vehicle's frame).
TEST_P(LostPlanTest, TheReplayShowsTheVehicleAndTheItemThatFell) {
    Play(GetParam());
    const LostPlan& plan = GetParam();
    ASSERT_TRUE(RunUntil(LevelState::Lost, 40));
    bot.reset();  // the player reads the card (the built-in player would retry at once)
    auto* ground = engine::FindObjectOfType<GroundBehavior>();
    ASSERT_TRUE(ground && ground->Watch().Cause());
    const std::string name = ground->Watch().Cause()->item;
    engine::GameObject* car = engine::GameObject::FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    engine::GameObject* fallen = engine::GameObject::Find(name + " (still)");
    engine::GameObject* vehicle = engine::GameObject::Find(car->name + " (still)");
    ASSERT_TRUE(fallen && vehicle) << "the item and the vehicle are left in sight";
    const std::vector<engine::MeshRenderer*> others = vehicle->GetComponentsInChildren<engine::MeshRenderer>();
    // Live and in the replay, the item that glows is the one the card names.
    ASSERT_NE(ground->Watch().Marked(), nullptr);
    EXPECT_EQ(ground->Watch().Marked()->name, name) << "the card names " << name;
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff")) {
        engine::GameObject* still = engine::GameObject::Find(item->name + " (still)");
        ASSERT_NE(still, nullptr) << item->name;
        for (auto* r : still->GetComponentsInChildren<engine::MeshRenderer>())
            EXPECT_EQ(r->sharedMaterial()->emission.r > 0, item->name == name)
                << item->name << (item->name == name ? " does not glow in the replay" : " glows in the replay");
    }
    const engine::UIRect card = RectOf("FailCard");
    // In the picture above the card (the whole of the item, a fair part of the vehicle).
    auto inSight = [&](const engine::UIRect& r, float share) {
        const glm::vec2 lo = glm::max(r.min, glm::vec2(0)),
                        hi = glm::min(r.max, glm::vec2(engine::Screen::width, card.min.y));
        const glm::vec2 size = glm::max(hi - lo, glm::vec2(0));
        return size.x * size.y >= share * r.size().x * r.size().y;
    };
    int together = 0, held = 0;
    float leastSeen = 1, leastOpen = 1;
    const float step = 0.02f;
    for (float t = 0; t < 2 * (LossReplay::SECONDS + LossReplay::HOLD_SECONDS); t += 5 * step) {
        Frames(5, step);
        ASSERT_EQ(Controller()->State(), LevelState::Lost);
        auto item = Projected(*fallen);
        auto truck = Projected(*vehicle);
        ASSERT_TRUE(item) << "the camera looks at the item";
        if (ground->LastMoments().Playing()) {
            together += inSight(*item, 1) && truck && inSight(*truck, 0.05f);
            continue;
        }
        ++held;
        leastSeen = std::min(leastSeen, SeenShare(*fallen, others));
        leastOpen = std::min(leastOpen, OpenToTheSky(*fallen, others));
        EXPECT_TRUE(inSight(*item, 1)) << name << " is in the picture above the card: y " << item->min.y << ".."
                                       << item->max.y << ", the card from " << card.min.y;
        for (const char* part : {"FailCard", "FailBadge", "FailBanner"})
            EXPECT_FALSE(Overlap(RectOf(part), *item)) << part << " hides " << name;
    }
    std::printf(
        "level %d %s: %s in the picture with the vehicle %d frames of the replay; at the end %.0f %% of it "
        "seen (%.0f %% of its top open to the sky)\n",
        plan.level, plan.name.c_str(), name.c_str(), together, 100 * leastSeen, 100 * leastOpen);
    EXPECT_GT(together, 3) << "the replay shows " << name << " with the vehicle";
    EXPECT_GT(held, 5) << "the picture the loss left is held";
    // Half under the vehicle's frame an item is still seen from the side; wholly under it, between
    // the wheels.
    EXPECT_GE(leastSeen, std::max(SEEN * leastOpen, SEEN_UNDER)) << "the vehicle hides " << name << " where it lies";
}

// The countdown of a drive that is lost: from the start to the loss, whichever way the camera
// looks (behind the vehicle, after an item going over the side, down past the cab at an item
// thrown over an open front), it stands clear of the vehicle and every item of its load, on
// every phone screen.
TEST_P(LostPlanTest, TheCountdownNeverCoversTheVehicleOrItsLoad) {
    Play(GetParam());
    ASSERT_TRUE(RunUntil(LevelState::Driving, 20));
    engine::Text* label = UI()->countDownText.Get();
    ASSERT_NE(label, nullptr);
    auto* camera = engine::FindObjectOfType<CameraFollow>();
    ASSERT_NE(camera, nullptr);
    int checked = 0, turned = 0;
    while (Controller()->State() == LevelState::Driving) {
        Frames(2);
        if (!label->enabled()) continue;
        turned += camera->Held() != nullptr;
        OnEveryScreen([&](glm::ivec2 screen) {
            const engine::UIRect count = label->GetComponent<engine::RectTransform>()->ScreenRect();
            for (const auto& [what, drawn] : VehicleAndLoad())
                ASSERT_FALSE(Overlap(count, drawn))
                    << "the countdown covers " << what << " on a " << Name(screen) << " screen at t "
                    << engine::Time::time
                    << (camera->Held() ? " (the camera on " + camera->Held()->gameObject().name + ")" : std::string())
                    << ": countdown x " << count.min.x << ".." << count.max.x << " y " << count.min.y << ".."
                    << count.max.y << ", " << what << " x " << drawn.min.x << ".." << drawn.max.x << " y "
                    << drawn.min.y << ".." << drawn.max.y;
            ++checked;
        });
    }
    EXPECT_EQ(Controller()->State(), LevelState::Lost);
    EXPECT_GT(checked, 0) << "the countdown was up in the drive";
    std::printf("level %d %s: the countdown up in %d frames with the camera on a falling item\n", GetParam().level,
                GetParam().name.c_str(), turned * 2);
}

INSTANTIATE_TEST_SUITE_P(Plans, LostPlanTest, ::testing::ValuesIn(LostPlans()),
                         [](const ::testing::TestParamInfo<LostPlan>& info) {
                             return "level" + std::to_string(info.param.level) + "_" + info.param.name;
                         });

}  // namespace
