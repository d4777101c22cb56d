/*
 * Checks the data behind rendering: mesh shapes, camera screen maths, materials, textures, trails
 * and particles. The mesh tests call the builders directly; the others run in an engine fixture
 * that adds helpers for a tagged camera and for building objects from JSON. Materials and textures
 * are loaded by name from assets the tests supply, and loaded ones are cached, so a test that
 * changes a file or the way it is read must purge first. Trails and particles are driven by Frames
 * with a fixed frame length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

TEST(Meshes, EveryShapeHasTheSizeAskedForAndFacesOutward) {
    // One shape with its parameters and the bounds they must give. After the size come radius and
    // height: the cylinder's 0.5 and 2 give x from -0.5 to 0.5 and y from -1 to 1. The wheel's
    // axis runs along x, so its 0.3 shows up there as 0.15 to each side. The capsule's height of 2
    // includes its round ends.
    struct Row {
        MeshKind kind;
        MeshParams params;
        glm::vec3 min, max;
    } rows[] = {
        {MeshKind::BOX, {{2, 1, 4}}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {MeshKind::ROUNDED_BOX, {{2, 1, 4}, 0.5f, 1, 0.2f}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {MeshKind::PLANE, {{10, 1, 6}}, {-5, 0, -3}, {5, 0, 3}},
        {MeshKind::CYLINDER, {{1, 1, 1}, 0.5f, 2}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshKind::WHEEL, {{1, 1, 1}, 0.4f, 0.3f, 0.08f}, {-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}},
        {MeshKind::SPHERE, {{1, 1, 1}, 0.75f}, {-0.75f, -0.75f, -0.75f}, {0.75f, 0.75f, 0.75f}},
        {MeshKind::CAPSULE, {{1, 1, 1}, 0.25f, 2}, {-0.25f, -1, -0.25f}, {0.25f, 1, 0.25f}},
    };
    for (const Row& r : rows) {
        MeshData m = BuildMesh(r.kind, r.params);
        SCOPED_TRACE(ToString(r.kind));
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m.boundsMin[a], r.min[a], 0.02f);
            EXPECT_NEAR(m.boundsMax[a], r.max[a], 0.02f);
        }
        int inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            // The cross product follows the winding order, so a negative dot product with the
            // summed vertex normals means the triangle is wound to face inward.
            glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            // Triangles without area have no direction to compare, so they are skipped.
            if (glm::length(n) < 1e-9f) continue;
            if (glm::dot(n, a.normal + b.normal + c.normal) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
        for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    }
}

TEST(Meshes, SceneNamesRoundTrip) {
    for (MeshKind k : {MeshKind::BOX, MeshKind::ROUNDED_BOX, MeshKind::CYLINDER, MeshKind::WHEEL, MeshKind::SPHERE,
                       MeshKind::CAPSULE, MeshKind::PLANE}) {
        // Starts as BOX, so for BOX the comparison below proves nothing and the returned true has
        // to carry the check.
        MeshKind back = MeshKind::BOX;
        EXPECT_TRUE(ParseMeshKind(ToString(k), back));
        EXPECT_EQ(back, k);
    }
    MeshKind out;
    EXPECT_FALSE(ParseMeshKind("teapot", out));
}

// Fixture with the two helpers the tests share: one makes a tagged camera, the other builds a
// scene from a JSON array of objects.
class RenderDataTest : public EngineTest {
protected:
    // The MainCamera tag matters: Camera::main() prefers a camera that carries it, so the result
    // takes over from an untagged one.
    Camera* MakeCamera(glm::vec3 pos, glm::vec3 euler) {
        GameObject* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
    // Wraps the array in a scene document and builds it in a newly added scene. Additive loading
    // keeps what earlier calls built, so one test can call it repeatedly.
    bool Build(const std::string& objects, std::string& error) {
        Scene* scene = SceneManager::Get().LoadNow(-2, LoadSceneMode::Additive);
        return SceneLoader::BuildFromText(R"({"objects": )" + objects + "}", *scene, "render.json", error);
    }
};

TEST_F(RenderDataTest, ScreenRaysAndScreenPointsAgree) {
    Camera* cam = MakeCamera({0, 5, -10}, {20, 15, 0});
    EXPECT_EQ(Camera::main(), cam);
    // The middle of a 540 by 960 picture. The ray through it must run along the camera's forward
    // axis and start on the near plane, not at the eye.
    Ray centre = cam->ScreenPointToRay({270, 480});
    EXPECT_NEAR(glm::dot(centre.direction, cam->transform().forward()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(centre.origin, cam->transform().position()), cam->nearClipPlane, 0.01f);

    for (glm::vec2 px : {glm::vec2(0, 0), glm::vec2(540, 960), glm::vec2(100, 800), glm::vec2(400.5f, 33.25f)}) {
        Ray r = cam->ScreenPointToRay(px);
        // Any point along the ray must land on the pixel it came from; 12 units out is one such
        // point. The pixels include two opposite corners and a fractional position.
        glm::vec3 back = cam->WorldToScreenPoint(r.origin + r.direction * 12.0f);
        EXPECT_NEAR(back.x, px.x, 0.05f);
        EXPECT_NEAR(back.y, px.y, 0.05f);
        EXPECT_GT(back.z, 0);
    }
    // Looking along +z with +y up: +x is on the right, +y at the top of the picture (y grows down).
    Camera* straight = MakeCamera({0, 0, -10}, {0, 0, 0});
    // Both cameras now carry the tag, so depth decides, and the lower one becomes main.
    straight->depth = -1;
    ASSERT_EQ(Camera::main(), straight);
    glm::vec3 right = straight->WorldToScreenPoint({1, 0, 0}), up = straight->WorldToScreenPoint({0, 1, 0});
    EXPECT_GT(right.x, 270);
    EXPECT_LT(up.y, 480);
    EXPECT_LT(straight->WorldToScreenPoint({0, 0, -20}).z, 0) << "behind the camera";
}

TEST_F(RenderDataTest, MainCameraPrefersTheTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* other = GameObject::Create("Other");
    Camera* untagged = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), untagged);
    Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), tagged);
    // An inactive camera no longer counts, tagged or not, so the untagged one takes over again.
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(RenderDataTest, MaterialsLoadByNameAndSceneFieldsAcceptEveryForm) {
    // CarRed is sound, Broken gives a colour by name where hex text or numbers are expected, and
    // Typo has a misspelt field, which must be refused and not silently ignored.
    UseAssets({{"materials/CarRed.json", R"({"color": "#E53935", "smoothness": 0.6})"},
               {"materials/Broken.json", R"({"color": "red"})"},
               {"materials/Typo.json", R"({"colour": [1, 0, 0]})"}});
    auto red = Material::Load("CarRed");
    ASSERT_TRUE(red);
    // Hex E5 is 229, so red is 229 / 255, about 0.898.
    EXPECT_NEAR(red->color.r, 0xE5 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(red->smoothness, 0.6f);
    EXPECT_EQ(Material::Load("CarRed"), red) << "cached: one shared material per name";
    {
        LogCapture log;
        EXPECT_FALSE(Material::Load("Broken"));
        EXPECT_TRUE(log.Contains("materials/Broken.json"));
        EXPECT_FALSE(Material::Load("Typo"));
        EXPECT_TRUE(log.Contains("colour"));
        EXPECT_FALSE(Material::Load("Missing"));
    }

    std::string error;
    // The three ways to give a material: its name, an object that refers to a name, and an object
    // with the values inline. The first two must lead to the same shared instance, hence the
    // pointer comparisons below.
    ASSERT_TRUE(Build(R"([
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "roundedBox", "material": "CarRed"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "wheel", "material": {"material": "CarRed"}}]},
        {"name": "C", "components": [{"type": "MeshRenderer", "material": {"color": [0, 0, 1, 0.5]}, "size": [1, 2, 3]}]}])",
                      error))
        << error;
    EXPECT_EQ(GameObject::Find("A")->GetComponent<MeshRenderer>()->material, red);
    EXPECT_EQ(GameObject::Find("A")->GetComponent<MeshRenderer>()->mesh, MeshKind::ROUNDED_BOX);
    EXPECT_EQ(GameObject::Find("B")->GetComponent<MeshRenderer>()->material, red);
    auto* c = GameObject::Find("C")->GetComponent<MeshRenderer>();
    EXPECT_EQ(c->material->color, glm::vec4(0, 0, 1, 0.5f));
    EXPECT_EQ(c->size, glm::vec3(1, 2, 3));

    // Swapping at run time is just assignment.
    c->material = red;
    EXPECT_EQ(c->Color(), red->color);

    for (const char* bad : {R"({"type": "MeshRenderer", "material": "Missing"})",
                            R"({"type": "MeshRenderer", "mesh": "teapot"})",
                            R"({"type": "MeshRenderer", "material": 5})"}) {
        LogCapture quiet;
        std::string err;
        EXPECT_FALSE(Build(std::string(R"([{"name": "Bad", "components": [)") + bad + "]}]", err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST_F(RenderDataTest, TexturesLoadFromPngAndReportMissingFiles) {
    UseAssets({});
    // Width and height differ, and the marked pixel is in the last column and row, so swapped axes
    // would show.
    Texture pic(3, 2);
    pic.SetPixel(2, 1, {1, 0.5f, 0, 1});
    std::filesystem::create_directories(tempDir / "assets/textures");
    ASSERT_TRUE(pic.SavePng((tempDir / "assets/textures/icon.png").string()));
    auto loaded = Texture::Load("icon");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 3);
    EXPECT_EQ(loaded->height(), 2);
    // PNG stores 8 bits per channel here, so 0.5 comes back as 127 or 128 out of 255, within the
    // tolerance.
    EXPECT_NEAR(loaded->GetPixel(2, 1).g, 0.5f, 0.01f);
    // The short name and the path with folder and extension both find the file.
    EXPECT_EQ(Texture::Load("textures/icon.png")->width(), 3);
    LogCapture log;
    EXPECT_FALSE(Texture::Load("nothing"));
    EXPECT_TRUE(log.Contains("nothing"));
}

// Without a window a picture's pixels are read only when something asks for them; they are the same
// pixels either way, and a file whose body is broken behind a sound header says so when first used.
TEST_F(RenderDataTest, HeadlessTexturesReadTheirPixelsOnFirstUse) {
    UseAssets({});
    Texture pic(4, 3);
    // 0.2, 0.4 and 0.6 are exactly 51, 102 and 153 out of 255, so the saved picture can be
    // compared pixel for pixel without a tolerance.
    pic.SetPixel(1, 2, {0.2f, 0.4f, 0.6f, 1});
    std::filesystem::create_directories(tempDir / "assets/textures");
    const std::string file = (tempDir / "assets/textures/pic.png").string();
    ASSERT_TRUE(pic.SavePng(file));
    for (bool headless : {true, false}) {
        engine::Application::isHeadless = headless;
        // Without the purge the second round would get the texture cached by the first, and the
        // other way of reading would go untested.
        Texture::PurgeCache();
        auto loaded = Texture::Load("pic");
        ASSERT_TRUE(loaded) << headless;
        EXPECT_EQ(loaded->width(), 4);
        EXPECT_EQ(loaded->pixels(), pic.pixels()) << headless;
    }
    engine::Application::isHeadless = true;
    // Keep the header (signature and IHDR, 33 bytes), spoil the compressed data behind it.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 41 is the 33 header bytes plus 8 for the next chunk's length and type, which stay readable.
    // The last 12 bytes are the closing IEND chunk and stay as well.
    for (size_t i = 41; i < bytes.size() - 12; ++i) bytes[i] = '\x5a';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    Texture::PurgeCache();
    auto broken = Texture::Load("pic");
    // The load still succeeds, because the header is intact and the pixels have not been asked
    // for.
    ASSERT_TRUE(broken);
    // Capturing starts after the load, so the message found below must come from GetPixel.
    LogCapture log;
    EXPECT_EQ(broken->GetPixel(1, 2), glm::vec4(0));
    EXPECT_TRUE(log.Contains("pic"));
}

TEST_F(RenderDataTest, TrailsKeepRecentPointsAndClearEmptiesThem) {
    GameObject* go = GameObject::Create("Spark");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    for (int i = 0; i < 10; ++i) {
        go->transform().SetPosition({0, 0, float(i)});
        Frames(1, 0.1f);
    }
    // With a point every 0.1 seconds and a life of 0.5, ages 0 to 0.5 make six points; rounding at
    // the limit can add or drop one.
    EXPECT_GE(trail->positionCount(), 5);
    EXPECT_LE(trail->positionCount(), 7);
    for (const auto& p : trail->points()) EXPECT_LE(Time::time - p.born, 0.5f + 1e-4f);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    Frames(1, 0.1f);
    EXPECT_EQ(trail->positionCount(), 1) << "starts again from the object's position";
}

TEST_F(RenderDataTest, FireworksBurstAndBurnOut) {
    GameObject* go = GameObject::Create("Firework");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->bursts = 3;
    ps->burstCount = 20;
    ps->duration = 0.4f;
    ps->startLifetime = 1;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    // The first burst comes with Play itself, before a frame has run.
    EXPECT_EQ(ps->particleCount(), 20);
    Frames(30, 1.0f / 60);
    // Half a second is past the duration of 0.4, so the 3 bursts of 20 are out, and none has
    // reached its lifetime of 1.
    EXPECT_EQ(ps->particleCount(), 60);
    for (const auto& p : ps->particles()) EXPECT_GT(glm::length(p.velocity), 0);
    // Two more seconds outlast even the last burst, which was out by 0.5 and is gone by 1.5. The
    // system then stops by itself.
    Frames(120, 1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
