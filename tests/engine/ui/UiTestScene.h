/*
 * Puts a canvas object into a headless engine for each test. Controls are hung below that canvas
 * with Child or Panel, and Pointer and Tap then inject input and step the loop, so a test can
 * assert as soon as the call returns. The engine is a singleton, so what SetUp registers with it
 * TearDown must take out again.
 */
#pragma once
// Small helpers shared by the UI tests: a headless engine with a canvas to put controls on.
#include "engine/loop/Engine.h"
#include "engine/app/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessSystem.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Engine::Get().AddSystem(&headless);
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        // The engine was given the address of a member, so it has to let go of it before the
        // fixture object is destroyed.
        engine::Engine::Get().RemoveSystem(&headless);
        EngineTest::TearDown();
    }

    // A child with a RectTransform pinned at `anchor` (reference pixels, y down).
    engine::GameObject* Child(const char* name, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 size,
                              glm::vec2 offset = {0, 0}, glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->anchoredPosition = offset;
        rt->pivot = pivot;
        return go;
    }
    engine::Image* Panel(const char* name, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 size) {
        return Child(name, parent, anchor, size)->AddComponent<engine::Image>();
    }
    void Pointer(engine::PointerAction a, glm::vec2 p) {
        engine::Input::InjectPointer(a, p.x, p.y);
        // Each injected event gets a frame of its own, so the press and the release of a Tap are
        // not handled in the same frame.
        Frames(1);
    }
    void Tap(glm::vec2 p) {
        Pointer(engine::PointerAction::DOWN, p);
        Pointer(engine::PointerAction::UP, p);
    }

    engine::HeadlessSystem headless;
    engine::GameObject* canvas = nullptr;
};
