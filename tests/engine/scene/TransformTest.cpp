/*
 * Checks transform parenting and the Euler angle convention on known values. Results are compared
 * by distance within a small tolerance, as they pass through float quaternion and scale
 * arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementAndChildrenKeepTheirOrder) {
    engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    auto* parent = engine::GameObject::Create("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetEulerAngles({0, 90, 0});
    // The parent is moved, turned and scaled so that the child's local values must change for its
    // world placement to stay.
    parent->transform().SetLocalScale({2, 2, 2});
    auto* child = engine::GameObject::Create("C");
    child->transform().SetPosition({10, 0, 5});
    child->transform().SetEulerAngles({0, 0, 30});
    glm::quat before = child->transform().rotation();
    child->transform().SetParent(&parent->transform());
    EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(10, 0, 5)), 0, 1e-4);
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(glm::abs(glm::dot(child->transform().rotation(), before)), 1, 1e-5);
    EXPECT_NEAR(glm::distance(child->transform().lossyScale(), glm::vec3(1)), 0, 1e-5);
    parent->transform().SetPosition({20, 0, 0});
    // The parent moved by 10 in x and the child follows, from (10, 0, 5) to (20, 0, 5).
    EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(20, 0, 5)), 0, 1e-4);

    auto* second = engine::GameObject::Create("D");
    second->transform().SetParent(&parent->transform());
    EXPECT_EQ(parent->transform().GetChild(0), &child->transform());
    EXPECT_EQ(parent->transform().GetChild(1), &second->transform());
    child->transform().SetParent(nullptr);
    EXPECT_EQ(parent->transform().GetChild(0), &second->transform());
    EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(20, 0, 5)), 0, 1e-4);
}

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
    // z 90 first turns x into y; then y 90 leaves y alone: right = (0, 1, 0).
    glm::quat q = engine::EulerToQuat({0, 90, 90});
    glm::vec3 right = q * glm::vec3(1, 0, 0);
    // Applying y first would turn x into -z, which z leaves alone, giving (0, 0, -1).
    EXPECT_NEAR(glm::distance(right, glm::vec3(0, 1, 0)), 0, 1e-5);
    // Negative angles come back positive: -270 becomes 90 and -180 becomes 180, while 270 stays
    // 270 and does not turn into -90.
    struct Case {
        glm::vec3 in, out;
    } cases[] = {{{0, 0, -270}, {0, 0, 90}}, {{10, 20, 30}, {10, 20, 30}}, {{0, 0, -180}, {0, 0, 180}}, {{0, 0, 270}, {0, 0, 270}}};
    for (auto& c : cases) {
        glm::vec3 e = engine::QuatToEuler(engine::EulerToQuat(c.in));
        EXPECT_NEAR(glm::distance(e, c.out), 0, 1e-3) << c.in.z;
    }
}

}  // namespace
