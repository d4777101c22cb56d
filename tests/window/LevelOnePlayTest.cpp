// Level 1 played like a person would: the game runs in its own window on a private X server and
// real X mouse events (xdotool) press on the clip, drag it across the cargo, let go over the buckle
// and click start. The win screen must follow, and its screenshot is taken.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WindowTest.h"
#include "engine/app/Screen.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

bool OnPath(const std::string& program) {
    std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

nlohmann::json ReadJson(const std::string& relative) {
    auto text = engine::Assets::ReadText(relative);
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

const nlohmann::json* FindByName(const nlohmann::json& objects, const std::string& name) {
    for (auto& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (auto* found = FindByName(o["children"], name)) return found;
        // a template instance's added parts
        if (o.contains("overrides"))
            for (auto& [part, change] : o["overrides"].items())
                if (change.contains("children"))
                    if (auto* found = FindByName(change["children"], name)) return found;
    }
    return nullptr;
}

glm::vec3 Vec(const nlohmann::json& o, const char* field) {
    if (!o.contains(field)) return glm::vec3(0);
    auto& v = o[field];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The last level_state of the trace so far, as "state" (empty before any).
std::string LastState(const std::string& traceFile, int level) {
    std::ifstream in(traceFile);
    std::string line, state;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "level_state" && j.value("level", 0) == level) state = j.value("state", "");
    }
    return state;
}

bool WaitForState(const std::string& traceFile, int level, const std::string& state, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (LastState(traceFile, level) == state) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class LevelOnePlayTest : public WindowTest {
protected:
    // Where the first strap's clip and the buckle of level 1's solution appear in the window: the
    // camera sits at the vehicle (at the origin) plus the follow offset of the main scene.
    void ScreenPointsFromSceneData() {
        nlohmann::json main = ReadJson("scenes/main.json"), level = ReadJson("scenes/level01.json");
        ASSERT_TRUE(main.is_object() && level.is_object());
        const nlohmann::json* cam = FindByName(main["objects"], "Main Camera");
        ASSERT_TRUE(cam);
        glm::vec3 offset(0), rotation = Vec(*cam, "rotation");
        float fov = 60;
        for (auto& c : (*cam)["components"]) {
            if (c["type"] == "CameraFollow") offset = Vec(c, "offset");
            if (c["type"] == "Camera") fov = c.value("fieldOfView", 60.0f);
        }
        auto& step = level["solution"][0];
        std::string clipPath = step["clip"], bucklePath = step["buckle"];
        const nlohmann::json* strap = FindByName(level["objects"], clipPath.substr(0, clipPath.find('/')));
        const nlohmann::json* buckle = FindByName(level["objects"], bucklePath);
        ASSERT_TRUE(strap && buckle);
        const nlohmann::json* clip = FindByName((*strap)["children"], "Clip");
        ASSERT_TRUE(clip);
        // Straps, buckles and the vehicle sit at the origin: the file's positions are world positions.
        glm::vec3 clipWorld = Vec(*strap, "position") + Vec(*clip, "position");
        glm::vec3 buckleWorld = Vec(*buckle, "position");

        engine::GameObject* go = engine::GameObject::Create("Probe Camera");
        go->transform().SetPosition(offset);
        go->transform().SetEulerAngles(rotation);
        auto* camera = go->AddComponent<engine::Camera>();
        camera->fieldOfView = fov;
        glm::vec3 a = camera->WorldToScreenPoint(clipWorld), b = camera->WorldToScreenPoint(buckleWorld);
        clipAt = {a.x, a.y};
        buckleAt = {b.x, b.y};

        // The start button, laid out by the UI exactly as the game does.
        const nlohmann::json* ui = FindByName(main["objects"], "UI");
        ASSERT_TRUE(ui);
        nlohmann::json layout = *ui;
        StripToLayout(layout);
        std::string error;
        engine::Scene& scene = engine::SceneManager::Get().KeepAliveScene();
        ASSERT_TRUE(engine::SceneLoader::BuildFromText(nlohmann::json{{"objects", {layout}}}.dump(), scene, "layout.json", error)) << error;
        engine::GameObject* start = nullptr;
        engine::ForEachObject([&](engine::GameObject& o) {
            if (o.name == "startButton") start = &o;
        });
        ASSERT_TRUE(start);
        auto* image = start->GetComponent<engine::Image>();
        ASSERT_TRUE(image);
        startAt = image->ScreenRect().center();
    }
    // Only what places controls on the screen: the canvas, rectangles and pictures.
    static void StripToLayout(nlohmann::json& o) {
        o.erase("id");
        nlohmann::json kept = nlohmann::json::array();
        for (auto& c : o["components"])
            if (c["type"] == "Canvas" || c["type"] == "RectTransform") kept.push_back(c);
            else if (c["type"] == "Image") kept.push_back({{"type", "Image"}});
        o["components"] = kept;
        if (o.contains("children"))
            for (auto& child : o["children"]) StripToLayout(child);
    }

    void Xdo(const std::string& args) {
        std::string cmd = "xdotool " + args + " 2>&1";
        std::string out = Capture(cmd);
        EXPECT_TRUE(out.empty()) << cmd << ": " << out;
    }
    void MoveTo(glm::vec2 p) { Xdo("mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y))); }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    glm::vec2 clipAt{0}, buckleAt{0}, startAt{0};
    std::string window;
};

TEST_F(LevelOnePlayTest, DraggingTheClipOntoTheBuckleWithTheMouseWinsLevelOne) {
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    UseRealAssets();
    ScreenPointsFromSceneData();
    if (HasFatalFailure()) return;
    ASSERT_EQ(engine::Screen::width, 540);
    ASSERT_EQ(engine::Screen::height, 960);
    for (glm::vec2 p : {clipAt, buckleAt, startAt}) {
        EXPECT_GT(p.x, 20);
        EXPECT_LT(p.x, 520);
        EXPECT_GT(p.y, 20);
        EXPECT_LT(p.y, 940);
    }

    const std::string data = (tempDir / "data").string();
    const std::string trace = (tempDir / "t.jsonl").string();
    const std::string shot = (tempDir / "level1-win.png").string();
    // The win comes 7 s after start; the screenshot is taken well after it, on the win screen.
    auto game = std::async(std::launch::async, [&] {
        return RunGame({"--level", "1", "--data-dir", data, "--screenshot", shot, "--screenshot-at", "19", "--seconds", "19.5"},
                       trace);
    });

    ASSERT_TRUE(WaitForState(trace, 1, "Ready", 30)) << "level 1 did not become ready";
    window = Capture("xdotool search --sync --onlyvisible --name Haulstrap | head -n 1");
    ASSERT_FALSE(window.empty()) << "no game window on " << XvfbDisplay::Shared()->display();
    Pause(300);

    // Press on the clip, drag it across the cargo in small steps, let go over the buckle.
    MoveTo(clipAt);
    Pause(150);
    Xdo("mousedown 1");
    Pause(150);
    for (int i = 1; i <= 12; ++i) {
        MoveTo(glm::mix(clipAt, buckleAt, i / 12.0f) + glm::vec2(0, -40.0f * std::sin(3.14159f * i / 12.0f)));
        Pause(40);
    }
    MoveTo(buckleAt);
    Pause(150);
    Xdo("mouseup 1");
    Pause(600);
    EXPECT_EQ(LastState(trace, 1), "Armed") << "picking the clip up arms the level";

    MoveTo(startAt);
    Pause(150);
    Xdo("click 1");
    EXPECT_TRUE(WaitForState(trace, 1, "Driving", 10)) << "start was not pressed";
    EXPECT_TRUE(WaitForState(trace, 1, "Won", 30)) << "the strapped crate should ride through: " << LastState(trace, 1);

    GameRun run = game.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GE(run.IndexOf("sound", "name", "BuckleUp"), 0) << "the clip snapped into the buckle";
    std::string ropes;  // where the strap lay when the drive began, to tell a lost run from a won one
    for (auto& e : run.Events("rope")) ropes += e.dump() + "\n";
    EXPECT_EQ(run.IndexOf("level_state", "state", "Lost"), -1) << ropes;
    if (const char* keep = std::getenv("HAUL_KEEP_ROPES")) std::ofstream(keep, std::ios::app) << ropes;
    EXPECT_TRUE(run.Events("log", "level", "error").empty()) << run.output;
    ASSERT_TRUE(std::filesystem::exists(shot)) << run.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    if (const char* keep = std::getenv("HAUL_KEEP_SCREENSHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
