// Window tests: a real SDL window with a GL ES 3 context on a private Xvfb server.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WindowTest.h"
#include "engine/loop/Engine.h"
#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/platform/WindowSystem.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"

using namespace engine;

// Counts the clicks that reach it through a button binding.
class ClickProbe : public Component {
public:
    int hits = 0;
    int lastArg = 0;
    // Keeps the argument as well as the count, so a test can tell that the binding's own value
    // arrived and not just that some call was made.
    void Hit(int arg) {
        ++hits;
        lastArg = arg;
    }
};
// The binding made in BuildScene refers to this class and method by the strings "ClickProbe" and
// "Hit", so a rename has to be made in both places.
HAUL_COMPONENT(ClickProbe) { t.Method("Hit", &ClickProbe::Hit); }

namespace {

// Makes an object with one MeshRenderer and a material of its own. Size, radius and height are set
// whatever the kind is, so a caller passes the ones its shape needs: the ball, for instance,
// leaves size at 1 and gives radius 0.28.
GameObject* Mesh(const char* name, MeshKind kind, glm::vec3 pos, glm::vec3 size, const char* hex, float radius = 0.5f,
                 float height = 1) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = kind;
    r->size = size;
    r->radius = radius;
    r->height = height;
    r->cornerRadius = 0.12f;
    glm::vec4 c;
    std::string err;
    ReadColor(hex, c, err);
    r->material = Material::Create(c);
    return go;
}

// Both anchors are the same point, so sizeDelta is the whole size of the element and not an
// addition to a stretched span. The offset counts from that point: +150 from anchor y 0 and -220
// from anchor y 1 both move inwards.
GameObject* UiObject(const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = offset;
    return go;
}

glm::vec4 Hex(const char* hex) {
    glm::vec4 c;
    std::string err;
    ReadColor(hex, c, err);
    return c;
}

// The image is null when the file could not be loaded, and neither method checks for that, so
// tests assert on it before they sample.
struct Shot {
    std::shared_ptr<Texture> image;
    // Cuts the position down to a whole pixel and scales the channels to 0..255, the unit of the
    // colour thresholds in the tests.
    glm::vec3 At(glm::vec2 p) const { return glm::vec3(image->GetPixel(int(p.x), int(p.y))) * 255.0f; }
    // The weights add up to 1, so a grey of 200 has a luma of 200 and differences can be read as
    // levels.
    float Luma(glm::vec2 p) const {
        glm::vec3 c = At(p);
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }
};

// Slab test: each axis narrows the stretch of the ray that lies between the box's two faces, and
// the ray hits if something is left. From z = -9 along +z, a box from -0.75 to 0.75 leaves 8.25 to
// 9.75. Starting t0 at 0 rules out boxes behind the origin.
bool RayHitsBox(const Ray& r, glm::vec3 mn, glm::vec3 mx) {
    float t0 = 0, t1 = 1e9f;
    for (int i = 0; i < 3; ++i) {
        float inv = 1.0f / r.direction[i];
        float a = (mn[i] - r.origin[i]) * inv, b = (mx[i] - r.origin[i]) * inv;
        // A negative direction component meets the far face first, so the two distances are put in
        // order before they narrow the stretch.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 <= t1;
}

}  // namespace

class RenderWindowTest : public WindowTest {
protected:
    // A skip or a failed assertion in the base SetUp returns from that function only, so this one
    // has to look at the outcome itself before it opens a window.
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(window.Open(error)) << error;
        Engine::Get().AddSystem(&window);
        BuildScene();
    }
    // Calls EngineTest::TearDown directly, as HasDisplay has already made the check
    // WindowTest::TearDown would make. The window leaves the engine's systems first and closes
    // last, so it stays open while the engine is torn down.
    void TearDown() override {
        if (!HasDisplay()) return;
        Engine::Get().RemoveSystem(&window);
        EngineTest::TearDown();
        window.Close();
    }

    // The tests repeat positions from this scene as plain numbers, so moving the camera, the sun
    // or the red box means updating their sample points too. The camera stands at z = -9 and looks
    // towards +z, which makes the faces at low z the front ones.
    void BuildScene() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 6, -9});
        cam->transform().SetEulerAngles({30, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50;

        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        light = sun->AddComponent<Light>();

        Mesh("Ground", MeshKind::PLANE, {0, 0, 0}, {60, 1, 60}, "#9CCB6B");
        // Centred at 0.01 with a thickness of 0.02, the road reaches from y 0 to 0.02, so its top
        // does not coincide with the ground plane.
        Mesh("Road", MeshKind::BOX, {-2.5f, 0.01f, 0}, {3.2f, 0.02f, 60}, "#5B6270");
        // Half the size is 0.75, so the box stands on the ground and spans x 1.25 to 2.75, y 0 to
        // 1.5 and z -0.75 to 0.75.
        redBox = Mesh("RedBox", MeshKind::BOX, {2, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, "#E53935");
        // A small truck for the eye.
        Mesh("TruckBody", MeshKind::ROUNDED_BOX, {-2.5f, 0.95f, 0.6f}, {1.8f, 0.7f, 3.2f}, "#1E88E5");
        Mesh("Cabin", MeshKind::ROUNDED_BOX, {-2.5f, 1.55f, -0.55f}, {1.7f, 0.9f, 1.0f}, "#1976D2");
        Mesh("Crate", MeshKind::ROUNDED_BOX, {-2.5f, 1.65f, 1.3f}, {1.1f, 0.7f, 1.1f}, "#FFB74D");
        Mesh("Ball", MeshKind::SPHERE, {-2.2f, 1.6f, 0.2f}, {1, 1, 1}, "#FDD835", 0.28f);
        for (int i = 0; i < 4; ++i) {
            // The lowest bit of i picks the side and i < 2 picks the axle: i = 0 gives (-3.4,
            // -0.6) and i = 3 gives (-1.6, 1.6). The centre height of 0.42 equals the radius, so
            // the wheels reach down to y 0.
            float x = -2.5f + (i % 2 ? 0.9f : -0.9f), z = i < 2 ? -0.6f : 1.6f;
            Mesh("Wheel", MeshKind::WHEEL, {x, 0.42f, z}, {1, 1, 1}, "#263238", 0.42f, 0.32f);
        }
        GameObject* strap = GameObject::Create("Strap");
        auto* line = strap->AddComponent<LineRenderer>();
        // Runs over the crate from side to side. The crate's top is at 1.65 + 0.35 = 2.0 and the
        // truck body spans x -3.4 to -1.6, so the line stays 0.05 clear of both.
        line->SetPositions({{-3.45f, 1.2f, 1.3f}, {-3.0f, 2.05f, 1.3f}, {-2.0f, 2.05f, 1.3f}, {-1.55f, 1.2f, 1.3f}});
        line->SetWidth(0.09f);
        line->color = Hex("#FFEE58");

        GameObject* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();
        GameObject* title = UiObject("Title", canvasObject, {0.5f, 0}, {900, 140}, {0, 150});
        auto* text = title->AddComponent<Text>();
        text->text = "Level 7";
        text->fontSize = 96;
        text->bold = true;
        text->outlineWidth = 5;
        text->outlineColor = {0.1f, 0.2f, 0.35f, 0.7f};
        buttonObject = UiObject("startButton", canvasObject, {0.5f, 1}, {560, 170}, {0, -220});
        auto* image = buttonObject->AddComponent<Image>();
        image->color = Hex("#43A047");
        // Half of the height of 170, which makes the button's ends full half circles.
        image->cornerRadius = 85;
        image->shadowColor = {0, 0, 0, 0.3f};
        button = buttonObject->AddComponent<Button>();
        // The label is as large as the button and covers its centre, where the tests click, so
        // those clicks also show that the label does not keep them from the button.
        GameObject* label = UiObject("Label", buttonObject, {0.5f, 0.5f}, {560, 170}, {0, 0});
        auto* lt = label->AddComponent<Text>();
        lt->text = "START";
        lt->fontSize = 72;
        lt->bold = true;

        GameObject* probeObject = GameObject::Create("gameController");
        probe = probeObject->AddComponent<ClickProbe>();
        // The 7 is what the click test expects to find in lastArg.
        button->onClick.push_back(ButtonBinding{Ref<GameObject>(probeObject), "ClickProbe", "Hit", MethodArg{7}});
    }

    // Requests a screenshot, runs the frame that produces it and loads the file back. The callback
    // holds a reference to a local variable, so it has to run within that one frame. A failed load
    // is reported here but still returns a Shot with a null image.
    Shot Capture(const std::string& name) {
        std::string path = (tempDir / (name + ".png")).string();
        bool written = false;
        ScreenCapture::CaptureScreenshot(path, [&](bool ok) { written = ok; });
        Frames(1);
        EXPECT_TRUE(written);
        // Copies the picture to a directory of the user's choice. Copy errors end up in ec and are
        // ignored, so a bad directory does not fail the test.
        if (const char* keep = std::getenv("HAUL_KEEP_SHOTS")) {
            std::error_code ec;
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        std::string error;
        Shot s{Texture::LoadFile(path, &error)};
        EXPECT_TRUE(s.image) << error;
        return s;
    }

    // Queues an event for the test's own window; it takes effect when a later frame handles the
    // queue. Motion and button data are separate members of SDL's event union, so each type fills
    // in its own. Any type other than motion is treated as a left button event.
    void PushMouse(Uint32 type, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window.sdlWindow());
            e.motion.x = int(p.x);
            e.motion.y = int(p.y);
        } else {
            e.button.windowID = SDL_GetWindowID(window.sdlWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = int(p.x);
            e.button.y = int(p.y);
        }
        SDL_PushEvent(&e);
    }

    // Press and release go into separate frames, so the engine sees the button held in between.
    // The motion comes first to put the pointer at p before the press.
    void Click(glm::vec2 p) {
        PushMouse(SDL_MOUSEMOTION, p);
        PushMouse(SDL_MOUSEBUTTONDOWN, p);
        Frames(1);
        PushMouse(SDL_MOUSEBUTTONUP, p);
        Frames(1);
    }

    glm::vec2 ScreenOf(glm::vec3 world) { return glm::vec2(camera->WorldToScreenPoint(world)); }

    WindowSystem window{WindowOptions{.hidden = false}};
    // These point into the scene that BuildScene makes; the fixture does not delete them.
    Camera* camera = nullptr;
    Light* light = nullptr;
    GameObject* redBox = nullptr;
    GameObject* buttonObject = nullptr;
    Button* button = nullptr;
    ClickProbe* probe = nullptr;
};

TEST_F(RenderWindowTest, WindowIsPortraitAndScreenFollowsIt) {
    Frames(1);
    EXPECT_EQ(Screen::width, 540);
    EXPECT_EQ(Screen::height, 960);
    Screen::SetResolution(600, 800, false);
    Frames(1);
    int w = 0, h = 0;
    // Asks SDL for the real drawable size, so the test does not rest on Screen's own figures
    // alone.
    SDL_GL_GetDrawableSize(window.sdlWindow(), &w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(Screen::width, 600);
    EXPECT_EQ(Screen::height, 800);
}

TEST_F(RenderWindowTest, ScreenshotShowsObjectsShadingAndShadow) {
    Frames(2);
    Shot shot = Capture("scene");
    ASSERT_TRUE(shot.image);
    ASSERT_EQ(shot.image->width(), 540);
    ASSERT_EQ(shot.image->height(), 960);

    // The red box's front face is red, its top face (facing the sun more) brighter than its front.
    glm::vec3 front = shot.At(ScreenOf({2, 0.75f, -0.76f}));
    // The sample point lies 0.01 in front of the face at z = -0.75. The margin of 60 levels tells
    // red from a merely warm grey.
    EXPECT_GT(front.r, front.g + 60) << front.r << "," << front.g << "," << front.b;
    EXPECT_GT(front.r, front.b + 60);
    glm::vec3 top = shot.At(ScreenOf({2, 1.51f, -0.2f}));
    EXPECT_GT(top.r, top.g + 40);
    EXPECT_GT(shot.Luma(ScreenOf({2, 1.51f, -0.2f})), shot.Luma(ScreenOf({2, 0.75f, -0.76f})) + 8);

    // The box casts a shadow onto the ground along the light.
    glm::vec3 d = light->direction();
    // A point inside the box, near its top. Following the light from there has to end in the box's
    // shadow.
    glm::vec3 above(1.4f, 1.3f, 0.55f);
    // Scales the light's direction so that the height drops to exactly 0: with d.y = -0.65 the
    // factor is 1.3 / 0.65 = 2, and 1.3 - 2 * 0.65 = 0. This needs a light that points downwards.
    glm::vec3 shade = above + d * (above.y / -d.y);
    glm::vec3 sunny(2.0f, 0, -2.6f);
    float shadowLuma = shot.Luma(ScreenOf(shade)), sunLuma = shot.Luma(ScreenOf(sunny));
    glm::vec3 ground = shot.At(ScreenOf(sunny));
    EXPECT_GT(ground.g, ground.r) << "grass is green";
    EXPECT_LT(shadowLuma, sunLuma * 0.8f) << "shadow " << shadowLuma << " sun " << sunLuma;

    // The sky is above the horizon, blue-ish, brighter than the grass.
    glm::vec3 sky = shot.At({270, 5});
    EXPECT_GT(sky.b, sky.r);

    // The start button is drawn green with its white label over the 3D view.
    UIRect b = buttonObject->GetComponent<Image>()->ScreenRect();
    // 40 pixels in from the left end at mid height is past the button's edge and short of the
    // centred label.
    glm::vec3 edge = shot.At({b.min.x + 40, b.center().y});
    EXPECT_GT(edge.g, edge.r + 40);
    EXPECT_NEAR(b.size().x, 280, 0.5f);  // 560 reference pixels at half scale
}

// What the low tier saves on (fewer steps around rounded boxes' edges, a smaller shadow map with
// the filter's spread kept, 16-bit shadow depth, flat ground left out of the shadow map) leaves the
// picture as it was; the other tiers draw rounded boxes as the scene gives them.
TEST_F(RenderWindowTest, LowTierSavingsLeaveThePictureAsItWas) {
    const RenderQuality low = RenderQuality::Of(QualityTier::LOW);
    // Braced initialisers are evaluated left to right, so the triangle count is read after Capture
    // has run its frame and belongs to the picture it is returned with.
    auto draw = [&](const RenderQuality& q, const std::string& name) {
        window.pipeline().SetQuality(q);
        Frames(2);
        return std::pair{Capture(name), window.pipeline().stats().triangles};
    };
    // Worst 8x8 block (mean luma) over the whole frame: a missing face, a flipped normal or a
    // shadow moved or lost leaves a block tens of levels off (the truck's blue against the grass,
    // the box's shadow against sunlit grass); the savings move an edge or a shadow's rim by a
    // pixel or so (under 20 levels here).
    auto worstBlock = [](const Shot& a, const Shot& b) {
        float worst = 0;
        // Only whole blocks are compared. 960 divides evenly into 120 rows, while 540 gives 67
        // columns of blocks, so pixel columns 536 to 539 are left out.
        for (int by = 0; by + 8 <= 960; by += 8)
            for (int bx = 0; bx + 8 <= 540; bx += 8) {
                // The differences keep their sign, so opposite changes within a block cancel out,
                // while a block that is 20 levels darker throughout sums to 1280 and scores 20.
                float sum = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) sum += a.Luma({x, y}) - b.Luma({x, y});
                worst = std::max(worst, std::abs(sum) / 64);
            }
        return worst;
    };
    auto [saved, savedTriangles] = draw(low, "low");
    ASSERT_TRUE(saved.image);
    // One saving to switch off. The lambdas capture nothing, which is what lets them convert to a
    // plain function pointer.
    struct Case {
        const char* what;
        void (*undo)(RenderQuality&);
    };
    for (const Case& c : {Case{"rounded boxes as given", [](RenderQuality& q) { q.roundedBoxSegments = 0; }},
                          Case{"2048 shadow map", [](RenderQuality& q) { q.shadowMapSize = 2048; }},
                          Case{"24-bit shadow depth", [](RenderQuality& q) { q.shadowDepthBits = 24; }},
                          Case{"flat ground casting", [](RenderQuality& q) { q.flatGroundCastsShadows = true; }}}) {
        // Each case starts again from the low tier, so just one saving is undone at a time and a
        // failure names the one responsible.
        RenderQuality full = low;
        c.undo(full);
        auto [shot, triangles] = draw(full, c.what);
        ASSERT_TRUE(shot.image);
        EXPECT_LT(worstBlock(shot, saved), 40.0f) << c.what;
        // The expected drop is 3 * (972 - 300) = 2016 triangles, so the limit of 1500 leaves some
        // room.
        if (full.roundedBoxSegments == 0) {
            // Three rounded boxes at 972 triangles each become 300 each.
            EXPECT_LT(savedTriangles, triangles - 1500) << savedTriangles << " of " << triangles;
            // An equal count shows that these tiers do not reduce the rounded boxes either.
            for (QualityTier tier : {QualityTier::MEDIUM, QualityTier::HIGH})
                EXPECT_EQ(draw(RenderQuality::Of(tier), "tier").second, triangles) << RenderQuality::Name(tier);
        }
    }
}

TEST_F(RenderWindowTest, ScreenRayThroughObjectHitsIt) {
    Frames(1);
    auto* r = redBox->GetComponent<MeshRenderer>();
    glm::vec3 mn, mx;
    r->WorldBounds(mn, mx);
    glm::vec2 over = ScreenOf({2, 0.75f, 0});
    EXPECT_TRUE(RayHitsBox(camera->ScreenPointToRay(over), mn, mx));
    // Moving 120 pixels to the left takes the ray past the box, which shows that the hit above is
    // not true of just any ray.
    EXPECT_FALSE(RayHitsBox(camera->ScreenPointToRay(over + glm::vec2(-120, 0)), mn, mx));
    // The physics world agrees: the same ray meets the box's collider first.
    redBox->AddComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
    // Runs frames between adding the collider and the first ray cast. BuildScene adds no
    // colliders, so the box is the one thing the rays can meet.
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(over), hit, 100));
    EXPECT_EQ(hit.gameObject(), redBox);
    EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay({over.x, 20}), hit, 100)) << "sky above";
    // The pixel drawn there really is the box.
    Shot shot = Capture("ray");
    glm::vec3 c = shot.At(over);
    EXPECT_GT(c.r, c.g + 60);
}

TEST_F(RenderWindowTest, RealMouseClickOnButtonCallsItsOperation) {
    Frames(1);
    UIRect b = buttonObject->GetComponent<Image>()->ScreenRect();
    // Moves without pressing, so hovering is checked apart from the click.
    PushMouse(SDL_MOUSEMOTION, b.center());
    Frames(1);
    EXPECT_TRUE(UI::IsPointerOverControl());
    EXPECT_TRUE(button->isHovered());

    Click(b.center());
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(probe->lastArg, 7);

    // Mouse events carry whole pixels, so the point is rounded down to make the exact comparison
    // with Input::mousePosition possible. It lies 60 pixels outside the button's min.y edge.
    glm::vec2 beside(std::floor(b.center().x), std::floor(b.min.y) - 60);
    Click(beside);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_FALSE(UI::IsPointerOverControl());
    EXPECT_EQ(Input::mousePosition(), beside);
}

TEST_F(RenderWindowTest, PressedButtonShowsFeedback) {
    Frames(1);
    UIRect b = buttonObject->GetComponent<Image>()->ScreenRect();
    // Taken before the pointer moves onto the button, so the comparison is with its resting look.
    Shot before = Capture("button-up");
    PushMouse(SDL_MOUSEMOTION, b.center());
    PushMouse(SDL_MOUSEBUTTONDOWN, b.center());
    Frames(1);
    EXPECT_TRUE(button->isPressed());
    // Capture runs a frame of its own while the mouse button is still down, so the press lasts
    // over several frames and must still count as one click at the end.
    Shot pressed = Capture("button-down");
    glm::vec2 inside(b.min.x + 50, b.center().y);
    EXPECT_LT(pressed.Luma(inside), before.Luma(inside) - 10);
    PushMouse(SDL_MOUSEBUTTONUP, b.center());
    Frames(1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(probe->hits, 1);
}
