#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Frustum.h"

using engine::Frustum;

namespace {

// Eye at the origin looking down -z; 90 degrees both ways, so at distance d the view is
// |x| <= d and |y| <= d; near 1, far 100.
glm::mat4 Perspective() { return glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f); }
// Eye at (0, 0, 10) looking at the origin: the view box is x, y in [-5, 5], z in [-10, 10].
glm::mat4 Ortho() {
    return glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.0f, 20.0f) * glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
}

struct BoxCase {
    const char* name;
    glm::vec3 min, max;
    bool visible;
};

void CheckTable(const Frustum& f, const std::vector<BoxCase>& cases) {
    for (const BoxCase& c : cases) EXPECT_EQ(f.Intersects(c.min, c.max), c.visible) << c.name;
}

}  // namespace

TEST(FrustumTest, PerspectiveBoxesInsideOutsideAndStraddlingEachPlane) {
    Frustum f(Perspective());
    CheckTable(f, {
        {"inside, centre", {-1, -1, -11}, {1, 1, -9}, true},
        {"view wholly inside box", {-500, -500, -500}, {500, 500, 500}, true},
        {"outside left", {-30, -1, -11}, {-12, 1, -9}, false},
        {"straddles left", {-12, -1, -11}, {-9, 1, -9}, true},
        {"outside right", {12, -1, -11}, {30, 1, -9}, false},
        {"straddles right", {9, -1, -11}, {12, 1, -9}, true},
        {"outside bottom", {-1, -30, -11}, {1, -12, -9}, false},
        {"straddles bottom", {-1, -12, -11}, {1, -9, -9}, true},
        {"outside top", {-1, 12, -11}, {1, 30, -9}, false},
        {"straddles top", {-1, 9, -11}, {1, 12, -9}, true},
        {"between eye and near plane", {-0.2f, -0.2f, -0.9f}, {0.2f, 0.2f, -0.1f}, false},
        {"straddles near", {-0.2f, -0.2f, -1.5f}, {0.2f, 0.2f, -0.5f}, true},
        {"behind the eye", {-1, -1, 2}, {1, 1, 5}, false},
        {"beyond far", {-1, -1, -130}, {1, 1, -101}, false},
        {"straddles far", {-1, -1, -120}, {1, 1, -90}, true},
        {"touches right plane exactly", {10, -1, -10}, {11, 1, -10}, true},
    });
}

TEST(FrustumTest, OrthographicBoxesAgainstEachFace) {
    Frustum f(Ortho());
    CheckTable(f, {
        {"inside", {-1, -1, -1}, {1, 1, 1}, true},
        {"outside -x", {-9, -1, -1}, {-5.5f, 1, 1}, false},
        {"straddles -x", {-6, -1, -1}, {-4, 1, 1}, true},
        {"outside +x", {5.5f, -1, -1}, {9, 1, 1}, false},
        {"outside -y", {-1, -9, -1}, {1, -5.5f, 1}, false},
        {"outside +y", {-1, 5.5f, -1}, {1, 9, 1}, false},
        {"straddles +y", {-1, 4, -1}, {1, 6, 1}, true},
        {"nearer than the near plane", {-1, -1, 10.5f}, {1, 1, 12}, false},
        {"beyond the far plane", {-1, -1, -12}, {1, 1, -10.5f}, false},
        {"straddles far", {-1, -1, -11}, {1, 1, -9}, true},
    });
}

TEST(FrustumTest, MirroredProjectionKeepsTheSameVolume) {
    // A picture flipped left to right swaps the side planes but not what is inside.
    Frustum plain(Perspective());
    Frustum mirrored(glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1)) * Perspective());
    for (glm::vec3 c : {glm::vec3(-20, 0, -10), glm::vec3(20, 0, -10), glm::vec3(0, 0, -10), glm::vec3(9.5f, 0, -10)}) {
        glm::vec3 mn = c - 1.0f, mx = c + 1.0f;
        EXPECT_EQ(plain.Intersects(mn, mx), mirrored.Intersects(mn, mx)) << c.x;
    }
}

TEST(FrustumTest, NeverRejectsABoxWithAPointOnScreen) {
    // Random boxes around a tilted camera: whenever a sample point of the box lands inside clip
    // space, the box must be kept; points and the plane test agree on every sample.
    glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 80.0f) *
                         glm::lookAt(glm::vec3(3, 7, -10), glm::vec3(0, 0, 20), glm::vec3(0, 1, 0));
    Frustum f(viewProj);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-120, 120), extent(0.05f, 15);
    std::uniform_real_distribution<float> unit(0, 1);
    int kept = 0, rejected = 0;
    for (int n = 0; n < 3000; ++n) {
        glm::vec3 mn(pos(rng), pos(rng) * 0.3f, pos(rng));
        glm::vec3 mx = mn + glm::vec3(extent(rng), extent(rng), extent(rng));
        bool visible = f.Intersects(mn, mx);
        (visible ? kept : rejected)++;
        for (int s = 0; s < 40; ++s) {
            glm::vec3 p = mn + (mx - mn) * glm::vec3(unit(rng), unit(rng), unit(rng));
            glm::vec4 clip = viewProj * glm::vec4(p, 1);
            bool inClip = std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w && std::abs(clip.z) <= clip.w;
            EXPECT_EQ(f.Contains(p), inClip);
            if (inClip) {
                ASSERT_TRUE(visible) << "box rejected with a point on screen";
            }
        }
    }
    // The sample covers both outcomes, so the checks above mean something.
    EXPECT_GT(kept, 100);
    EXPECT_GT(rejected, 100);
}

TEST(FrustumTest, BrokenMatrixRejectsNothing) {
    // Non-finite numbers (a camera with a zero-sized view) must not make objects vanish.
    glm::mat4 nan(std::numeric_limits<float>::quiet_NaN());
    Frustum f(nan);
    EXPECT_TRUE(f.Intersects(glm::vec3(-1), glm::vec3(1)));
}
