/*
 * Feeds JSON text for scenes, templates and projects to the engine's loaders and checks the
 * objects that come out, or the error text and the empty scene when a file is refused. Scene tests
 * go through the fixture's Build, which loads a scene, fills it from text and reports success by
 * its return value, while the template and asset tests call the engine directly and look in the
 * log. A registered component called Probe is the common target: files set its fields, and the
 * tests read them back. The refusal tests are tables of cases run in a loop, each pairing an input
 * with a piece of the message it must produce. Assets must be put in place with UseAssets before
 * anything is built, because tags, layers and templates are looked up there.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "engine/data/Assets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

// Counts the Probes whose peer was already bound when their Awake ran. It outlives a single test,
// so a test that reads it must set it to zero before building.
int awakeSawPeer = 0;

// Has a field for each kind of value these tests put in a file: whole number, float, text, vector,
// list, and references to an object and to a component.
class Probe : public engine::Component {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    glm::vec3 offset{0};
    engine::Ref<engine::GameObject> target;
    // The file names an object by id here too, but the reference ends up at the Probe on that
    // object, not at the object itself.
    engine::Ref<Probe> peer;
    std::vector<int> numbers;
    // This and lastFlag are not registered as fields, so a file cannot set them; they change only
    // through Press and Flag, which makes them proof that a call by name arrived.
    int pressed = 0;
    bool lastFlag = false;
    // The comparison adds 1 when peer is bound and 0 when it is not, so a Probe without a peer
    // leaves the count alone.
    void Awake() override { awakeSawPeer += peer != nullptr; }
    void Press() { ++pressed; }
    void Flag(bool on) { lastFlag = on; }
};

// The strings are the names used by the JSON files, by ComponentRegistry's Call and by the
// expected error messages. Renaming one here means changing it in the test texts as well.
HAUL_COMPONENT(Probe) {
    t.Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("offset", &Probe::offset)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("numbers", &Probe::numbers)
        .Method("Press", &Probe::Press)
        .Method("Flag", &Probe::Flag);
}

// A layer's number is its place in the list, so the empty names hold places open: "Clip" is the
// ninth entry and therefore layer 8. Removing an empty name would shift the layers after it.
const char* kProject = R"({"tags": ["Car", "Stuff"], "layers": ["Default", "", "", "", "", "UI", "", "", "Clip"]})";

// Keeps the scene of the latest build at hand, so that a test can still inspect it after a
// refusal.
class SceneDataTest : public EngineTest {
protected:
    // Loads a scene before each build, so the cases of a table do not build on one another through
    // this fixture. On refusal it returns null and the reason is in error; the scene member stays
    // set either way.
    engine::Scene* Build(const std::string& text, std::string& error) {
        scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
        bool ok = engine::SceneLoader::BuildFromText(text, *scene, "test.json", error);
        return ok ? scene : nullptr;
    }
    // Not owned here: the pointer comes from SceneManager and is replaced at the next load. It is
    // null until Build or the test itself has loaded a scene.
    engine::Scene* scene = nullptr;
};

// The first object refers to "other", which is defined after it, and "other" refers back to "car".
// This works only if ids are resolved once the objects of the file are known, not while reading
// from top to bottom.
TEST_F(SceneDataTest, FieldsReferencesHierarchyAndPlacementComeFromTheFile) {
    UseAssets({{"project.json", kProject}});
    awakeSawPeer = 0;
    std::string error;
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "car", "name": "Car", "tag": "Car", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "count": 4, "speed": 2.5, "label": "go", "offset": [0, 1, 0],
                         "numbers": [1, 2, 3], "peer": {"ref": "other"}}],
         "children": [{"name": "Straps"}, {"name": "Body", "layer": "Clip", "position": [0, 0, 1]}]},
        {"id": "other", "name": "Other", "active": false,
         "components": [{"type": "Probe", "target": {"ref": "car"}}]}
    ]})", error)) << error;
    auto* car = engine::GameObject::FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    auto* probe = car->GetComponent<Probe>();
    EXPECT_EQ(probe->count, 4);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "go");
    EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
    // Only the car's Probe has a peer, so 1 means that it was bound in time; 0 would mean that
    // Awake ran before the references were set.
    EXPECT_EQ(awakeSawPeer, 1) << "references are bound before any Awake";
    ASSERT_EQ(car->transform().childCount(), 2);
    auto& body = car->transform().GetChild(1)->gameObject();
    EXPECT_EQ(body.name, "Body");
    EXPECT_EQ(body.layer, 8);
    // The car's quarter turn about y carries the body's local (0, 0, 1) to (1, 0, 0), and adding
    // the car's position (1, 2, 3) gives (2, 2, 3). The tolerance absorbs the rounding of the
    // rotation.
    EXPECT_NEAR(glm::distance(body.transform().position(), glm::vec3(2, 2, 3)), 0, 1e-5);
    auto* other = probe->peer.Get();
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->gameObject().activeSelf());
    EXPECT_EQ(other->target.Get(), car);
    EXPECT_FALSE(other->HasAwoken()) << "inactive objects wake when activated";
    EXPECT_TRUE(engine::ComponentRegistry::Get().Call(*probe, "Press"));
    EXPECT_TRUE(engine::ComponentRegistry::Get().Call(*probe, "Flag", true));
    EXPECT_EQ(probe->pressed, 1);
    EXPECT_TRUE(probe->lastFlag);
    engine::LogCapture log;
    EXPECT_FALSE(engine::ComponentRegistry::Get().Call(*probe, "Flag", std::string("yes")));
    EXPECT_FALSE(engine::ComponentRegistry::Get().Call(*probe, "Nope"));
    // One warning for the argument of the wrong type and one for the unknown method. The two
    // successful calls came before the capture began, so they are not part of this count.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

// Nested objects are named by their path from the root, as in 'A/B', so a mistake can be found in
// a file where many objects share a name.
TEST_F(SceneDataTest, BadFilesAreRefusedWithFileObjectAndFieldNamed) {
    UseAssets({{"project.json", kProject}});
    struct Case {
        const char* what;
        const char* text;
        // A piece that must occur somewhere in the error, not the whole text, so a case may leave
        // out the parts it does not care about.
        const char* message;
    } cases[] = {
        {"syntax", R"({"objects": [ {"name": "A",, } ]})", "test.json: not valid JSON"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "test.json: object 'A': unknown component 'Nope'"},
        {"unknown field", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "cont": 1}]}]}]})",
         "test.json: object 'A/B': component 'Probe': unknown field 'cont'"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "four"}]}]})",
         "test.json: object 'A': component 'Probe', field 'count': expected a whole number"},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "ghost"}}]}]})",
         "test.json: object 'A': component 'Probe', field 'target': no object with id 'ghost'"},
        {"unknown tag", R"({"objects": [{"name": "A", "tag": "Cra"}]})", "test.json: object 'A': field 'tag': unknown tag 'Cra'"},
        {"unknown key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})", "test.json: object 'A': unknown key 'postion'"},
        {"duplicate id", R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})", "duplicate id 'x'"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(Build(c.text, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Build has returned null by now, so the check goes through the scene member. An object
        // created before the mistake was found would show up here.
        EXPECT_TRUE(scene->Objects().empty()) << c.what << ": a refused file leaves nothing behind";
    }
}

// Children nested `depth` deep below one root.
std::string NestedScene(int depth) {
    // The depth counts the root as well: 1 gives a root with an empty child list, 2 a root with
    // one child. The first loop opens that many objects, the second closes them, and the last "]}"
    // closes the outer list and the file.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// Covers input that is valid JSON but out of proportion: nesting, templates that include
// themselves directly or through another, numbers beyond their range, and templates that multiply.
// Each must end in an ordinary error message and an empty scene.
TEST_F(SceneDataTest, AbsurdFilesAreRefusedWithFileObjectAndFieldNamed) {
    UseAssets({{"project.json", kProject},
               {"templates/self.json", R"({"name": "Self", "children": [{"name": "Again", "template": "self"}]})"},
               {"templates/ping.json", R"({"name": "Ping", "children": [{"template": "pong"}]})"},
               {"templates/pong.json", R"({"name": "Pong", "children": [{"template": "ping"}]})"},
               {"templates/ten.json", R"({"name": "Ten", "children": [{"template": "leaf"}, {"template": "leaf"},
                   {"template": "leaf"}, {"template": "leaf"}, {"template": "leaf"}, {"template": "leaf"},
                   {"template": "leaf"}, {"template": "leaf"}, {"template": "leaf"}, {"template": "leaf"}]})"},
               {"templates/leaf.json", R"({"name": "Leaf"})"}});
    // A template of 10 ten-fold templates, 5 levels up: 10^5 objects from a few lines.
    std::string fanOut = R"({"name": "F0", "children": [)";
    for (int i = 0; i < 10; ++i) fanOut += std::string(i ? "," : "") + R"({"template": "ten"})";
    fanOut += "]}";
    std::map<std::string, std::string> more;
    // Each level names the one below it ten times. An f0 stands for 111 objects (itself, 10 of
    // "ten" and 100 leaves), f1 for 1,111, f2 for 11,111 and f3 for 111,111, so the limit of
    // 100,000 is already passed inside f3.
    for (int level = 1; level <= 5; ++level) {
        std::string t = R"({"name": "F)" + std::to_string(level) + R"(", "children": [)";
        for (int i = 0; i < 10; ++i) t += std::string(i ? "," : "") + R"({"template": "f)" + std::to_string(level - 1) + R"("})";
        more["templates/f" + std::to_string(level) + ".json"] = t + "]}";
    }
    more["templates/f0.json"] = fanOut;
    more["project.json"] = kProject;
    // Both are far beyond the limit of 100, so the loader has to stop by counting levels, not by
    // running out of stack.
    std::string deep = NestedScene(10000), deeper = NestedScene(6000);
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"nesting 10,000 deep", deep, "nested more than 100 deep"},
        {"nesting 6,000 deep", deeper, "nested more than 100 deep"},
        {"a template that includes itself", R"({"objects": [{"name": "A", "template": "self"}]})",
         "test.json: object 'A': template 'self': object 'Self/Again': field 'template': template 'self' includes itself (self -> self)"},
        {"two templates that include each other", R"({"objects": [{"name": "A", "template": "ping"}]})",
         "includes itself (ping -> pong -> ping)"},
        // Whatever the size, the message gives the position's own range, not the wider one of other numbers.
        {"a position beyond any world", R"({"objects": [{"name": "A", "position": [0, 1e9, 0]}]})",
         "test.json: object 'A': field 'position': 1e+09 is outside -100000 to 100000"},
        {"a position beyond a float", R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})",
         "test.json: object 'A': field 'position': 1e+300 is outside -100000 to 100000"},
        {"a position just beyond the world", R"({"objects": [{"name": "A", "position": [0, 0, -100001]}]})",
         "test.json: object 'A': field 'position': -100001 is outside -100000 to 100000"},
        {"an absurd scale", R"({"objects": [{"name": "A", "scale": [1, 1e30, 1]}]})", "test.json: object 'A': field 'scale'"},
        {"an absurd rotation", R"({"objects": [{"name": "A", "rotation": [1e38, 0, 0]}]})", "test.json: object 'A': field 'rotation'"},
        {"an absurd number field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
         "test.json: object 'A': component 'Probe', field 'speed'"},
        {"a vector field beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "offset": [0, -3.5e38, 0]}]}]})",
         "test.json: object 'A': component 'Probe', field 'offset'"},
        {"a whole number that wraps", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         "test.json: object 'A': component 'Probe', field 'count': number out of range"},
        {"a layer that wraps", R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})", "test.json: object 'A': field 'layer'"},
        {"a layer nested 100,000 deep", R"({"objects": [{"name": "A", "layer": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
         "test.json: object 'A': field 'layer': unknown layer [[[[[[[[[["},
    };
    for (auto& c : cases) {
        engine::LogCapture log;
        std::string error;
        EXPECT_EQ(Build(c.text, error), nullptr) << c.what;
        // The error is cut to 300 characters when printed, because some of these inputs are huge:
        // the last one alone holds 200,000 brackets.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error.substr(0, 300);
        EXPECT_TRUE(scene->Objects().empty()) << c.what << ": a refused file leaves nothing behind";
    }

    UseAssets(more);
    std::string error;
    EXPECT_EQ(Build(R"({"objects": [{"name": "A", "template": "f5"}]})", error), nullptr);
    EXPECT_NE(error.find("more than 100000 objects"), std::string::npos) << error.substr(0, 300);
    EXPECT_TRUE(scene->Objects().empty());
}

// Here the template is instanced from code and not from a scene file, so there is no error string
// to fill: the caller gets null and the reason goes to the log.
TEST_F(SceneDataTest, ATemplateThatIncludesItselfIsRefusedWhenInstanced) {
    UseAssets({{"project.json", kProject}, {"templates/self.json", R"({"name": "Self", "children": [{"template": "self"}]})"}});
    scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    engine::LogCapture log;
    EXPECT_EQ(engine::Instantiate(engine::Template::Load("self"), {0, 0, 0}), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "includes itself"));
    EXPECT_TRUE(scene->Objects().empty());
}

// A scene or template file that is not a regular file, or far larger than any level, is refused
// at once (a FIFO would block an ordinary read for ever, /dev/zero would fill the memory).
TEST_F(SceneDataTest, AnAssetThatIsNoRegularFileOrFarTooLargeIsRefusedAtOnce) {
    UseAssets({{"project.json", kProject}});
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Puts the odd file at the given path. It returns void because ASSERT_EQ leaves its
        // function with a plain return; a failure inside it therefore ends only the lambda, and
        // the loop body goes on.
        std::function<void(const fs::path&)> plant;
        const char* said;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is a named pipe (FIFO)"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a character device"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "is a folder"},
        {"past the cap",
         [](const fs::path& p) {
             // The temporary stream is closed at the end of this statement, so the file exists
             // with its two bytes before it is stretched. One byte over the cap is the smallest
             // size that must be refused.
             std::ofstream(p) << "{}";
             fs::resize_file(p, engine::SafeFile::ASSET_CAP + 1);  // sparse: costs no disk
         },
         "is larger than the 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = fs::path(engine::Assets::Root()) / "scenes";
        // The previous case left something at the same path, and mkfifo and create_symlink both
        // fail on a path that exists. Removing the tree deletes the link itself, not the device it
        // points to.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.plant(dir / "level.json");
        engine::LogCapture log;
        EXPECT_EQ(engine::Assets::ReadText("scenes/level.json"), std::nullopt);
        // The expected text holds both the asset's name and the full path on disk, so whoever
        // reads the log can find the file.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Asset 'scenes/level.json' cannot be read: '" +
                                                              (dir / "level.json").string() + "' " + c.said));
    }
}

// The other side of the limits: values just inside them, or exactly on them, must not be refused.
// A z of 1e5 is the very end of the position range, and a scale of 0 is accepted too.
TEST_F(SceneDataTest, NestingAndNumbersWithinTheLimitsStillLoad) {
    UseAssets({{"project.json", kProject}});
    std::string error;
    // 99 levels, root included, stay below the limit of 100 that the refused files exceed.
    EXPECT_NE(Build(NestedScene(99), error), nullptr) << error.substr(0, 300);
    EXPECT_NE(Build(R"({"objects": [{"name": "A", "position": [-99999, 0, 1e5], "scale": [1e4, 0.001, 0],
                       "components": [{"type": "Probe", "speed": -1e6, "offset": [1e6, 0, 0]}]}]})", error), nullptr)
        << error;
}

// Two copies of one template share the id "tip" in their source, yet each copy's reference must
// lead to its own child. If ids were looked up across the whole scene, both could end up at the
// same Tip.
TEST_F(SceneDataTest, TemplatesAreInstancedWithTheirOwnReferences) {
    UseAssets({{"project.json", kProject},
               {"templates/link.json", R"({"name": "Link", "components": [{"type": "Probe", "target": {"ref": "tip"}}],
                                           "children": [{"id": "tip", "name": "Tip"}]})"}});
    scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    auto t = engine::Template::Load("link");
    ASSERT_NE(t, nullptr);
    auto* a = engine::Instantiate(t, {1, 0, 0});
    auto* b = engine::Instantiate(t, {2, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<Probe>()->target.Get(), &a->transform().GetChild(0)->gameObject());
    EXPECT_EQ(b->GetComponent<Probe>()->target.Get(), &b->transform().GetChild(0)->gameObject());
    EXPECT_TRUE(a->GetComponent<Probe>()->HasAwoken());
    EXPECT_FLOAT_EQ(b->transform().position().x, 2);
    engine::LogCapture log;
    // Both names give null, so the result of Load has to be checked before it is used, as done for
    // "link" above.
    EXPECT_EQ(engine::Template::Load("../../etc/passwd"), nullptr);
    EXPECT_EQ(engine::Template::Load("missing"), nullptr);
}

}  // namespace

// A vehicle-like template: a scene instance changes a part's placement and fields and adds children
// that reference objects of the scene; every mistake in an override refuses the file whole.
class TemplateOverrideTest : public SceneDataTest {
protected:
    // The base SetUp has to be called by hand, since this override replaces it. The template is a
    // Truck with Body and Cargo below it and Cab below Body; Cargo has no component, which the
    // refusal cases rely on. Unlike the other templates here, its root sits in an "objects" list,
    // a form that loads as well.
    void SetUp() override {
        SceneDataTest::SetUp();
        UseAssets({{"project.json", kProject},
                   {"templates/truck.json", R"({"objects": [{"name": "Truck", "components": [{"type": "Probe", "count": 1}],
                        "children": [{"name": "Body", "position": [0, 1, 0], "components": [{"type": "Probe", "label": "red"}],
                                      "children": [{"name": "Cab", "components": [{"type": "Probe", "speed": 2}]}]},
                                     {"name": "Cargo"}]}]})"}});
    }
    // The overrides are pasted in unquoted as a JSON value, so a case can also pass something that
    // is not an object. The instance's own name, Car, takes the place of Truck, and so the error
    // paths start with Car. Pole is there as a scene object for overrides to refer to.
    std::string Instance(const std::string& overrides) {
        return R"({"objects": [{"id": "pole", "name": "Pole"},
                               {"name": "Car", "template": "truck", "position": [5, 0, 0], "overrides": )" + overrides + "}]}";
    }
};

// The keys are paths of part names below the instance's root: an empty key is the root itself,
// "Body/Cab" the Cab inside Body.
TEST_F(TemplateOverrideTest, PartsTakeTheirOverridesAndAddedChildren) {
    std::string error;
    ASSERT_NE(Build(Instance(R"({
        "": {"components": {"Probe": {"count": 7}}},
        "Body": {"position": [0, 2, 0], "components": {"Probe": {"label": "blue"}}},
        "Body/Cab": {"components": {"Probe": {"target": {"ref": "pole"}}}},
        "Cargo": {"children": [{"name": "Crate", "components": [{"type": "Probe", "count": 3}]}]}})"),
                    error),
              nullptr)
        << error;
    auto* pole = engine::GameObject::Find("Pole");
    auto* car = engine::GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponent<Probe>()->count, 7);
    EXPECT_FLOAT_EQ(car->transform().position().x, 5);
    engine::Transform* body = car->transform().GetChild(0);
    // The override replaces the template's height of 1 with 2; adding the two would give 3.
    EXPECT_FLOAT_EQ(body->localPosition().y, 2);
    EXPECT_EQ(body->gameObject().GetComponent<Probe>()->label, "blue");
    auto* cab = body->GetChild(0)->gameObject().GetComponent<Probe>();
    EXPECT_FLOAT_EQ(cab->speed, 2) << "fields an override does not name keep the template's value";
    EXPECT_EQ(cab->target.Get(), pole) << "an override's reference reaches the scene's objects";
    engine::Transform* cargo = car->transform().GetChild(1);
    // Cargo has no children in the template, so the single child is the one the override added.
    ASSERT_EQ(cargo->childCount(), 1);
    EXPECT_EQ(cargo->GetChild(0)->gameObject().GetComponent<Probe>()->count, 3);
}

// Overrides can change a component but not add one, so naming a Probe on Cargo is an error. For a
// path that leads nowhere, the message gives the whole key and then the step that failed:
// 'Body/Roof' and 'Roof'.
TEST_F(TemplateOverrideTest, BadOverridesAreRefusedWithTheirPartNamed) {
    struct Case {
        const char* what;
        std::string overrides;
        const char* message;
    } cases[] = {
        {"missing part", R"({"Body/Roof": {"position": [0, 0, 0]}})", "object 'Car': override 'Body/Roof': the template has no part 'Roof'"},
        {"unknown key", R"({"Body": {"postion": [0, 0, 0]}})", "object 'Car': override 'Body': unknown key 'postion'"},
        {"missing component", R"({"Cargo": {"components": {"Probe": {"count": 1}}}})",
         "object 'Car/Cargo': component 'Probe': the part has none to override"},
        {"unknown field", R"({"Body": {"components": {"Probe": {"colour": "red"}}}})",
         "object 'Car/Body': component 'Probe': unknown field 'colour'"},
        {"wrong type", R"({"Body/Cab": {"components": {"Probe": {"speed": "fast"}}}})",
         "object 'Car/Body/Cab': component 'Probe', field 'speed'"},
        {"dangling reference", R"({"Body": {"components": {"Probe": {"target": {"ref": "ghost"}}}}})", "no object with id 'ghost'"},
        {"bad child", R"({"Cargo": {"children": [{"name": "Crate", "components": [{"type": "Nope"}]}]}})",
         "object 'Car/Cargo/Crate': unknown component 'Nope'"},
        {"not an object", R"(["Body"])", "object 'Car': 'overrides' must map part paths to changes"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(Build(Instance(c.overrides), error), nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(scene->Objects().empty()) << c.what << ": a refused file leaves nothing behind";
    }
    std::string error;
    // Even an empty set of overrides is refused on an object without a template, so the key itself
    // is the mistake, not what it contains.
    EXPECT_EQ(Build(R"({"objects": [{"name": "A", "overrides": {}}]})", error), nullptr);
    EXPECT_NE(error.find("'overrides' belongs to a template instance"), std::string::npos) << error;
}
