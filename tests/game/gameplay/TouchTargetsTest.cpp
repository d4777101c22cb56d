// Targets a finger can hit: clips and buckles answer a press over a fingertip-sized area, never
// two at one point, measured on every level's lobby on phone-sized portrait screens.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ShippedLevels.h"
#include "engine/app/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/gameplay/TouchTargets.h"
#include "support/EngineTest.h"
#include "ShippedGameFixture.h"

namespace {

using Target = TouchTargets::Target;

TEST(TouchTargets, ASmallTargetGrowsToAFingertipAndWhereTwoMeetTheNearerCentreTakesThePoint) {
    EXPECT_NEAR(TouchTargets::MinSidePixels(540, 960), 65, 0.5) << "9 mm on a 6-inch 540x960 screen";
    const float side = 65;
    // A drawn clip of 25x35 px grows to 65x65; a wide buckle keeps its width.
    EXPECT_EQ(TouchTargets::Grown({100, 100}, {12.5f, 17.5f}, side).halfSize, glm::vec2(32.5f));
    EXPECT_EQ(TouchTargets::Grown({100, 100}, {80, 10}, side).halfSize, glm::vec2(80, 32.5f));

    // Two targets 40 px apart: their grown areas overlap between them.
    const std::vector<Target> two = {TouchTargets::Grown({100, 100}, {10, 10}, side),
                                     TouchTargets::Grown({140, 100}, {10, 10}, side)};
    struct Case {
        const char* what;
        glm::vec2 at;
        int picked;
    } cases[] = {
        {"on the first", {100, 100}, 0},
        {"on the second", {140, 100}, 1},
        {"shared, nearer the first", {119, 110}, 0},
        {"shared, nearer the second", {121, 90}, 1},
        {"in the first's area only", {70, 100}, 0},
        {"past the second's area", {175, 100}, -1},
        {"above both", {120, 60}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TouchTargets::Pick(two, c.at), c.picked) << c.what;
}

// The phone screens a lobby is measured on: the desktop window, a 9:19.5 phone, a small 9:19.5
// phone and a short 2:3 one.
const glm::ivec2 SCREENS[] = {{540, 960}, {540, 1170}, {390, 844}, {600, 900}};
// Drawn at least 5 mm across on a 6-inch phone (measured at 540x960); 3:1 contrast.
constexpr float DRAWN_MM = 5.0f;
constexpr float CONTRAST = 3.0f;

std::string Name(glm::ivec2 s) { return std::to_string(s.x) + "x" + std::to_string(s.y); }

int LevelCount() { return haul_test::ShippedLevelCount(); }

// Whether the shipped levels are the ones laid out for fingers (they carry their par).
bool LevelsCarryPar() {
    std::ifstream in(std::string(HAUL_SOURCE_DIR) + "/assets/scenes/level01.json");
    nlohmann::json level = nlohmann::json::parse(in, nullptr, false);
    return level.is_object() && level.contains("par");
}

// Two screen rectangles that overlap or meet.
bool Touches(const engine::UIRect& a, const engine::UIRect& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Relative luminance and contrast ratio of two colours (sRGB components 0..1).
float Luminance(glm::vec3 c) {
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// One clip or buckle as a finger meets it.
struct Measured {
    std::string name;
    glm::vec2 centre{0};
    float touchWidth = 0, touchHeight = 0;  // how far from its centre a press still picks it
    bool centrePicksIt = false;
    float nearestOther = 1e9f;  // the largest axis distance to the nearest centre of its kind
    engine::UIRect drawn;
    float touch() const { return std::min(touchWidth, touchHeight); }
};

template <class Pick>
std::vector<Measured> Measure(const std::vector<engine::GameObject*>& objects, Pick pick,
                              const engine::Camera& camera) {
    std::vector<Measured> out;
    for (engine::GameObject* object : objects) {
        Measured m;
        m.name = object->transform().parent() ? object->transform().parent()->gameObject().name + "/" + object->name
                                              : object->name;
        auto* collider = object->GetComponent<engine::Collider>();
        Target drawnTarget;
        if (!collider || !TouchTargets::OnScreen(*collider, camera, drawnTarget)) continue;
        m.centre = drawnTarget.centre;
        m.centrePicksIt = pick(m.centre) == object;
        auto reach = [&](glm::vec2 step) {
            float d = 0;
            while (d < 200 && pick(m.centre + step * (d + 1)) == object) d += 1;
            return d;
        };
        m.touchWidth = reach({-1, 0}) + reach({1, 0});
        m.touchHeight = reach({0, -1}) + reach({0, 1});
        if (auto r = DrawnOnScreen(*object, camera)) m.drawn = *r;
        out.push_back(m);
    }
    for (Measured& a : out)
        for (const Measured& b : out)
            if (&a != &b) {
                const glm::vec2 d = glm::abs(a.centre - b.centre);
                a.nearestOther = std::min(a.nearestOther, std::max(d.x, d.y));
            }
    return out;
}

struct Lobby {
    int level = 0;
    glm::ivec2 screen{0};
    float minSide = 0;
    std::vector<Measured> clips, buckles;
    float buckleContrastRoad = 1e9f, buckleContrastVehicle = 1e9f;
};

class LobbyTargetsTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        UseShippedGame();
    }
    // Every level's lobby on every screen, measured.
    std::vector<Lobby> MeasureEveryLobby() {
        std::vector<Lobby> lobbies;
        EXPECT_TRUE(StartAtLevel(1));
        const int w = engine::Screen::width, h = engine::Screen::height;
        for (int level = 1; level <= LevelCount(); ++level) {
            EXPECT_TRUE(RunUntil(LevelState::Ready, 20)) << "level " << level;
            if (!Controller() || Controller()->currentLevel != level) {
                ADD_FAILURE() << "level " << level << " did not come up";
                break;
            }
            for (glm::ivec2 s : SCREENS) {
                engine::Screen::width = s.x;
                engine::Screen::height = s.y;
                Frames(1);  // anything framed for the screen follows it
                lobbies.push_back(MeasureLobby(level, s));
            }
            engine::Screen::width = w;
            engine::Screen::height = h;
            Controller()->SkipLevel();
        }
        return lobbies;
    }

    Lobby MeasureLobby(int level, glm::ivec2 screen) {
        Lobby lobby{level, screen, TouchTargets::MinSidePixels(screen.x, screen.y), {}, {}};
        engine::Camera* camera = engine::Camera::main();
        if (!camera) {
            ADD_FAILURE() << "no camera";
            return lobby;
        }
        lobby.clips = Measure(
            engine::GameObject::FindGameObjectsWithTag("Clip"),
            [camera](glm::vec2 p) -> engine::GameObject* {
                ClipProperties* c = DraggingSystem::ClipAt(p, *camera);
                return c ? &c->gameObject() : nullptr;
            },
            *camera);
        std::vector<engine::GameObject*> buckles;
        for (BuckleBehavior* b : engine::FindObjectsOfType<BuckleBehavior>()) buckles.push_back(&b->gameObject());
        lobby.buckles = Measure(
            buckles,
            [camera](glm::vec2 p) -> engine::GameObject* {
                BuckleBehavior* b = DraggingSystem::BuckleAt(p, *camera);
                return b ? &b->gameObject() : nullptr;
            },
            *camera);
        // Buckle plates against the road and the vehicle's body.
        auto* ground = engine::FindObjectOfType<GroundBehavior>();
        auto* road = ground ? ground->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
        engine::GameObject* car = engine::GameObject::FindWithTag("Car");
        engine::Transform* body = car ? CarController::Part(car->transform(), CarController::BODY_PART) : nullptr;
        auto* bodyRenderer = body ? body->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
        for (engine::GameObject* b : buckles) {
            engine::MeshRenderer* plate = nullptr;
            for (engine::MeshRenderer* r : b->GetComponentsInChildren<engine::MeshRenderer>())
                if (!plate || r->gameObject().name == "Plate") plate = r;
            if (!plate) continue;
            const glm::vec3 colour(plate->Color());
            if (road)
                lobby.buckleContrastRoad =
                    std::min(lobby.buckleContrastRoad, Contrast(colour, glm::vec3(road->Color())));
            if (bodyRenderer)
                lobby.buckleContrastVehicle =
                    std::min(lobby.buckleContrastVehicle, Contrast(colour, glm::vec3(bodyRenderer->Color())));
        }
        return lobby;
    }

    // One line a level and screen: the smallest touch target, drawn size and contrast found.
    static void Report(const std::vector<Lobby>& lobbies) {
        for (const Lobby& l : lobbies) {
            float touch = 1e9f, drawn = 1e9f;
            for (const auto* list : {&l.clips, &l.buckles})
                for (const Measured& m : *list) {
                    touch = std::min(touch, m.touch());
                    drawn = std::min(drawn, std::min(m.drawn.size().x, m.drawn.size().y));
                }
            std::cout << "level " << std::setw(2) << l.level << " " << std::setw(8) << Name(l.screen) << std::fixed
                      << std::setprecision(1) << ": smallest touch target " << touch << " px (needs " << l.minSide
                      << "), smallest drawn " << drawn << " px, buckle contrast road " << l.buckleContrastRoad
                      << ":1 vehicle " << l.buckleContrastVehicle << ":1\n";
        }
    }

};

// On every lobby and screen each clip and buckle is picked at its own centre (no other target's
// area covers it) and, wherever no other target of its kind is within a fingertip, answers over a
// full fingertip however small it is drawn.
TEST_F(LobbyTargetsTest, EveryClipAndBuckleAnswersAFingertipAndNeverHidesAnother) {
    std::vector<Lobby> lobbies = MeasureEveryLobby();
    Report(lobbies);
    for (const Lobby& l : lobbies) {
        SCOPED_TRACE("level " + std::to_string(l.level) + " on a " + Name(l.screen) + " screen");
        EXPECT_FALSE(l.clips.empty());
        EXPECT_FALSE(l.buckles.empty());
        for (const auto* list : {&l.clips, &l.buckles})
            for (const Measured& m : *list) {
                EXPECT_TRUE(m.centrePicksIt) << m.name;
                if (m.nearestOther >= l.minSide) {
                    EXPECT_GE(m.touch(), l.minSide - 2)
                        << m.name << ": " << m.touchWidth << "x" << m.touchHeight << " px";
                }
            }
    }
}

// What the level layout owes the finger and the eye: targets far enough apart for every one to
// answer a full fingertip, clips that never touch, clips and buckles drawn at least 5 mm across
// and buckles that stand out 3:1 from the road and the vehicle. Checked on the levels laid out
// for it (they carry their par); earlier levels are only measured (the test above reports them).
TEST_F(LobbyTargetsTest, LevelsKeepTargetsApartLargeAndVisible) {
    if (!LevelsCarryPar())
        GTEST_SKIP() << "the shipped levels are not yet laid out for fingers (no \"par\" in level01.json)";
    std::vector<Lobby> lobbies = MeasureEveryLobby();
    for (const Lobby& l : lobbies) {
        SCOPED_TRACE("level " + std::to_string(l.level) + " on a " + Name(l.screen) + " screen");
        for (const auto* list : {&l.clips, &l.buckles})
            for (const Measured& m : *list) {
                EXPECT_GE(m.touch(), l.minSide - 2) << m.name << ": " << m.touchWidth << "x" << m.touchHeight << " px";
                if (l.screen == glm::ivec2(540, 960)) {
                    const float drawnMin = DRAWN_MM / TouchTargets::FINGER_MM * l.minSide;
                    EXPECT_GE(std::min(m.drawn.size().x, m.drawn.size().y), drawnMin - 1) << m.name << " as drawn";
                }
            }
        for (size_t a = 0; a < l.clips.size(); ++a)
            for (size_t b = a + 1; b < l.clips.size(); ++b)
                EXPECT_FALSE(Touches(l.clips[a].drawn, l.clips[b].drawn))
                    << l.clips[a].name << " touches " << l.clips[b].name;
        EXPECT_GE(l.buckleContrastRoad, CONTRAST) << "buckles against the road";
        EXPECT_GE(l.buckleContrastVehicle, CONTRAST) << "buckles against the vehicle";
    }
}

}  // namespace
