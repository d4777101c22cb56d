// Every level's lobby on every portrait screen the game is played on: each clip and buckle sits
// well inside the picture, where a thumb can reach it, however tall the phone is. The points are
// the game's own screen locator's, which the built-in player and the browser test aim with.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ShippedLevels.h"
#include "engine/app/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ClipProperties.h"
#include "support/EngineTest.h"
#include "ShippedGameFixture.h"

namespace {

struct Screen {
    glm::ivec2 size;
    float margin;  // pixels from every edge
};
// Desktop windows (540x960 is the shape the levels are laid out on, 540x1170 a tall phone's,
// 600x900 a short one's) and phones in device pixels at 3x: 360x800, 390x844 and 412x915 CSS px,
// 16 CSS px in.
const Screen SCREENS[] = {
    {{540, 960}, 16}, {{540, 1170}, 16}, {{600, 900}, 16},
    {{1080, 2400}, 48}, {{1170, 2532}, 48}, {{1236, 2745}, 48},
};

int LevelCount() { return haul_test::ShippedLevelCount(); }

std::string Path(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform().parent();
    return (parent ? parent->gameObject().name + "/" : std::string()) + object.name;
}

class LobbyFramingTest : public ShippedGameTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        ShippedGameTest::TearDown();
        engine::Screen::width = savedSize.x;
        engine::Screen::height = savedSize.y;
    }
    bool OpenLobby(int level) {
        if (!StartAtLevel(level)) return false;
        for (int i = 0; i < 20 * 60; ++i) {
            auto* gc = Controller();
            if (gc && gc->State() == LevelState::Ready && gc->currentLevel == level) return true;
            Frames(1);
        }
        return false;
    }
    glm::ivec2 savedSize{engine::Screen::width, engine::Screen::height};
};

TEST(CameraFitTest, TallerScreensSeeAtLeastTheLayoutsWidth) {
    const float layout = 50;
    EXPECT_FLOAT_EQ(CameraFollow::FitFieldOfView(layout, 9.0f / 16.0f), layout);
    EXPECT_FLOAT_EQ(CameraFollow::FitFieldOfView(layout, 2.0f / 3.0f), layout) << "a wider screen keeps the height";
    EXPECT_FLOAT_EQ(CameraFollow::FitFieldOfView(layout, 0), layout) << "no screen yet";
    auto halfWidth = [](float degrees, float aspect) { return std::tan(glm::radians(degrees) / 2) * aspect; };
    const float layoutWidth = halfWidth(layout, 9.0f / 16.0f);
    float last = layoutWidth;
    for (float aspect : {9.0f / 17.0f, 9.0f / 19.5f, 9.0f / 20.0f, 9.0f / 21.0f}) {
        const float width = halfWidth(CameraFollow::FitFieldOfView(layout, aspect), aspect);
        EXPECT_GT(width, last) << "9:" << 9 / aspect;
        last = width;
    }
    EXPECT_NEAR(last, layoutWidth * (1 + CameraFollow::TALL_EXTRA_WIDTH), 1e-5f);
    EXPECT_NEAR(halfWidth(CameraFollow::FitFieldOfView(layout, 9.0f / 24.0f), 9.0f / 24.0f), last, 1e-5f) << "no wider past 9:21";
}

TEST_P(LobbyFramingTest, EveryClipAndBuckleIsWellInsideEveryPortraitScreen) {
    const int level = GetParam();
    ASSERT_TRUE(OpenLobby(level));
    // A clip where it is held, a buckle where a clip is let go into it.
    std::vector<std::string> targets;
    for (auto* clip : engine::FindObjectsOfType<ClipProperties>(false)) targets.push_back(Path(clip->gameObject()));
    for (auto* buckle : engine::FindObjectsOfType<BuckleBehavior>(false)) targets.push_back(Path(buckle->gameObject()));
    ASSERT_FALSE(targets.empty());
    for (const Screen& screen : SCREENS) {
        engine::Screen::width = screen.size.x;
        engine::Screen::height = screen.size.y;
        Frames(1);  // the camera fits the new shape before the frame is drawn
        const std::string name = std::to_string(screen.size.x) + "x" + std::to_string(screen.size.y);
        for (const std::string& target : targets) {
            auto world = ScreenLocator::DropPoint(target);
            ASSERT_TRUE(world) << target;
            auto at = ScreenLocator::ScreenPoint(*world);
            ASSERT_TRUE(at) << target << " is off a " << name << " screen";
            const float inside = std::min({at->x, at->y, screen.size.x - at->x, screen.size.y - at->y});
            EXPECT_GE(inside, screen.margin) << target << " on a " << name << " screen at (" << at->x << ", " << at->y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LobbyFramingTest, testing::Range(1, LevelCount() + 1),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
