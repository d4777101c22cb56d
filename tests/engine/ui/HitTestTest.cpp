/*
 * Drives pointer input through the UI and checks which graphic it hits and which button actions
 * run. The fixture puts one button on the canvas and binds it to a probe component that counts its
 * calls; a trace listener gathers the button events as a second witness. Positions are screen
 * pixels on a 540 x 960 screen, where layout units count half. The last tests build the same kind
 * of binding from scene JSON, once correctly and then with one mistake at a time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiTestScene.h"
#include "engine/app/Trace.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace engine;

// Target of the button bindings in these tests.
class UiProbe : public Component {
public:
    int calls = 0;
    bool lastFlag = false;
    void Press() { ++calls; }
    void Toggle(bool on) {
        ++calls;
        lastFlag = on;
    }
};
HAUL_COMPONENT(UiProbe) {
    t.Method("Press", &UiProbe::Press);
    // Scene data finds an operation by the name registered here, not by the C++ name, so a binding
    // must say ToggleSetting to reach Toggle.
    t.Method("ToggleSetting", &UiProbe::Toggle);
}

namespace {

class HitTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* probeObject = GameObject::Create("gameController");
        probe = probeObject->AddComponent<UiProbe>();
        buttonImage = Panel("startButton", canvas, {0.5f, 0.5f}, {400, 200});  // 170..370 x 430..530
        button = buttonImage->gameObject().AddComponent<Button>();
        // The same four parts a scene file gives: target object, component type, method name and
        // argument, here left empty because Press takes none.
        button->onClick.push_back({Ref<GameObject>(probeObject), "UiProbe", "Press", {}});
        // Covers the whole button, so a tap at the button's centre also lands on the label and
        // must still reach the button.
        label = Child("Label", &buttonImage->gameObject(), {0.5f, 0.5f}, {400, 200})->AddComponent<Text>();
        label->text = "START";
        Trace::SetListener([this](const std::string& line) { traceLines.push_back(line); });
    }
    int ButtonTraces(const std::string& name) {
        int n = 0;
        for (auto& line : traceLines) {
            // A trace line that is not valid JSON throws here and fails the test instead of being
            // passed over.
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "button" && j["name"] == name) ++n;
        }
        return n;
    }

    UiProbe* probe = nullptr;
    Image* buttonImage = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    std::vector<std::string> traceLines;
};

TEST_F(HitTest, PointerOverControlIsTrueOnlyOverShownRaycastTargets) {
    EXPECT_FALSE(UI::IsPointerOverControl()) << "no pointer yet";
    Pointer(PointerAction::MOVE, {270, 480});
    EXPECT_TRUE(UI::IsPointerOverControl());
    Pointer(PointerAction::MOVE, {270, 700});
    EXPECT_FALSE(UI::IsPointerOverControl()) << "over the 3D view";

    // A caption (not a raycast target) does not count; one that asks to be does.
    auto* caption = Child("Caption", canvas, {0.5f, 0.5f}, {600, 200}, {0, 500})->AddComponent<Text>();
    // The offset of 500 counts as 250 pixels, so the caption is centred at y = 730 and spans 680
    // to 780. The pointer left at y = 700 is therefore inside it.
    caption->text = "Level 3";
    EXPECT_FALSE(UI::IsPointerOverControl());
    caption->raycastTarget = true;
    EXPECT_TRUE(UI::IsPointerOverControl());

    // Hidden through the object's active flag, or the whole canvas hidden.
    Pointer(PointerAction::MOVE, {270, 480});
    buttonImage->gameObject().SetActive(false);
    EXPECT_FALSE(UI::IsPointerOverControl());
    // Shown again first, so that the next check depends on the canvas alone.
    buttonImage->gameObject().SetActive(true);
    canvas->SetActive(false);
    EXPECT_FALSE(UI::IsPointerOverControl());
}

TEST_F(HitTest, TopmostGraphicWinsBySiblingOrderAndCanvasOrder) {
    // 1080 x 1920 units fill the 540 x 960 screen, and being created after the button makes it the
    // later sibling.
    Image* cover = Panel("Cover", canvas, {0.5f, 0.5f}, {1080, 1920});
    EXPECT_EQ(UI::RaycastControl({270, 480}), cover) << "later siblings are drawn on top";
    // The search ends at the topmost raycast target. The cover is no button, so the result is null
    // and not the button underneath.
    EXPECT_EQ(UI::ButtonAt({270, 480}), nullptr);
    cover->raycastTarget = false;
    EXPECT_EQ(UI::ButtonAt({270, 480}), button) << "the label inside the button hits the button";

    GameObject* overlay = GameObject::Create("Overlay");
    auto* top = overlay->AddComponent<Canvas>();
    Image* sheet = Panel("Sheet", overlay, {0.5f, 0.5f}, {1080, 1920});
    top->sortingOrder = 5;
    EXPECT_EQ(UI::RaycastControl({270, 480}), sheet);
    // With the sheet below the first canvas and the cover still ignoring rays, the button's image
    // is the topmost target again.
    top->sortingOrder = -5;
    EXPECT_EQ(UI::RaycastControl({270, 480}), buttonImage);
}

TEST_F(HitTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    struct Row {
        const char* name;
        glm::vec2 down, up;
        int clicks;
    } rows[] = {
        {"tap on it", {270, 480}, {270, 480}, 1},
        {"slide within it", {200, 450}, {340, 520}, 1},
        {"pressed on it, released beside", {270, 480}, {270, 700}, 0},
        {"pressed beside, released on it", {270, 700}, {270, 480}, 0},
        {"beside", {50, 50}, {50, 50}, 0},
    };
    for (const Row& r : rows) {
        // The probe is shared by the rows, so each row is judged by the increase and not by the
        // total.
        int before = probe->calls;
        Pointer(PointerAction::DOWN, r.down);
        EXPECT_EQ(button->isPressed(), buttonImage->ScreenRect().Contains(r.down)) << r.name;
        Pointer(PointerAction::MOVE, r.up);
        Pointer(PointerAction::UP, r.up);
        EXPECT_EQ(probe->calls - before, r.clicks) << r.name;
        EXPECT_FALSE(button->isPressed());
    }
    // Of the five rows the first two click, so a trace for any of the other three would show up
    // here.
    EXPECT_EQ(ButtonTraces("startButton"), 2);
}

TEST_F(HitTest, PressAndReleaseWithinOneFrameStillClicks) {
    // Injected directly, with a single frame afterwards, so that the press and the release are
    // handled in the same frame.
    Input::InjectPointer(PointerAction::DOWN, 270, 480);
    Input::InjectPointer(PointerAction::UP, 270, 480);
    Frames(1);
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(HitTest, DisabledOrHiddenButtonsDoNotClick) {
    button->interactable = false;
    Tap({270, 480});
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(ButtonTraces("startButton"), 0);
    button->interactable = true;
    Pointer(PointerAction::DOWN, {270, 480});
    buttonImage->gameObject().SetActive(false);
    Pointer(PointerAction::UP, {270, 480});
    EXPECT_EQ(probe->calls, 0) << "hidden while held";
    buttonImage->gameObject().SetActive(true);
    // The count goes to exactly 1, which shows both that the interrupted press left no late click
    // behind and that the button works again.
    Tap({270, 480});
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(HitTest, ListenersRunAfterBindingsAndATargetThatIsGoneIsSkipped) {
    std::vector<int> order;
    Ref<UiProbe> target(probe);
    // Records what the probe has counted at the moment the listener runs: 1 means Press came
    // first, while 0 would mean the listener ran ahead of the binding.
    button->AddListener([&] { order.push_back(target ? target->calls : -1); });
    Tap({270, 480});
    EXPECT_EQ(order, std::vector<int>{1});
    Object::Destroy(&probe->gameObject());
    // Destruction takes effect at the end of a frame, so without this one the second tap would
    // still find the probe.
    Frames(1);
    Tap({270, 480});
    EXPECT_EQ(order, (std::vector<int>{1, -1})) << "the listener still runs";
}

class ButtonDataTest : public UiTest {
protected:
    bool Build(const std::string& objects, std::string& error) {
        // Loaded additively, so the objects from the fixture stay alive beside the ones built from
        // the text.
        Scene* scene = SceneManager::Get().LoadNow(-2, LoadSceneMode::Additive);
        return SceneLoader::BuildFromText(R"({"objects": )" + objects + "}", *scene, "ui.json", error);
    }
};

TEST_F(ButtonDataTest, SceneBindingCallsTheNamedOperationWithItsArgument) {
    std::string error;
    ASSERT_TRUE(Build(R"([
        {"id": "gameController", "name": "GameController", "components": [{"type": "UiProbe"}]},
        {"id": "canvas", "name": "Canvas2", "components": [{"type": "Canvas", "sortingOrder": 3}],
         "children": [{"name": "settingButton",
           "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                           "sizeDelta": [160, 160], "anchoredPosition": [-40, 40]},
                          {"type": "Image", "color": "#FFFFFF", "cornerRadius": 80},
                          {"type": "Button", "onClick": {"target": {"ref": "gameController"},
                             "component": "UiProbe", "method": "ToggleSetting", "arg": true}}]}]}])",
                      error))
        << error;
    GameObject* settings = GameObject::Find("settingButton");
    ASSERT_NE(settings, nullptr);
    UIRect r = settings->GetComponent<Image>()->ScreenRect();
    // Anchor and pivot are the top right corner. At half scale the 160 units become 80 pixels and
    // the offset (-40, 40) becomes (-20, 20), so the button spans x 440 to 520 and y 20 to 100,
    // and the tap lands at (480, 60).
    EXPECT_EQ(r.min, glm::vec2(540 - 20 - 80, 20));
    Tap(r.center());
    // Find goes by the object's name, GameController, while the binding refers to its id,
    // gameController.
    auto* p = GameObject::Find("GameController")->GetComponent<UiProbe>();
    EXPECT_EQ(p->calls, 1);
    EXPECT_TRUE(p->lastFlag);
}

TEST_F(ButtonDataTest, BadBindingsAreRefusedWithAReason) {
    struct Row {
        const char* binding;
        const char* fragment;
    } rows[] = {
        {R"({"target": {"ref": "gc"}, "component": "UiProbe", "method": "Explode"})", "Explode"},
        {R"({"target": {"ref": "gc"}, "component": "NoSuchThing", "method": "Press"})", "NoSuchThing"},
        {R"({"target": {"ref": "nobody"}, "component": "UiProbe", "method": "Press"})", "nobody"},
        {R"({"component": "UiProbe", "method": "Press"})", "target"},
        {R"({"target": {"ref": "gc"}, "component": "UiProbe", "method": "Press", "arg": [1]})", "arg"},
    };
    for (const Row& r : rows) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the search for
        // this row's fragment.
        std::string error;
        EXPECT_FALSE(Build(std::string(R"([{"id": "gc", "name": "GC", "components": [{"type": "UiProbe"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": )") + r.binding + "}]}]",
                           error))
            << r.binding;
        EXPECT_NE(error.find(r.fragment), std::string::npos) << error;
    }
}

}  // namespace
