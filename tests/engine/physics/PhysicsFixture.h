/*
 * Shared base for the physics tests: it loads a new scene for each test, creates objects in it and
 * advances the engine by whole physics steps. Tests build their objects with the helpers, attach a
 * ContactLog where callbacks matter, call Step and then read transforms or logs. SetUp must have
 * run first, because Make places its objects in the scene loaded there.
 */
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

// A fresh scene on the headless engine; one Step() is one frame of exactly one physics step.
class PhysicsTest : public EngineTest {
protected:
    // The base setup comes first, since loading a scene needs the running engine. A derived
    // fixture that overrides this must call it before using the helpers.
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    }

    void Step(int n = 1) { Frames(n, engine::Time::fixedDeltaTime); }

    engine::GameObject* Make(const std::string& name, glm::vec3 position, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, scene);
        // The parent is set before the position, so the position given is where the object ends up
        // in the world, whatever the parent's place.
        if (parent) go->transform().SetParent(&parent->transform());
        go->transform().SetPosition(position);
        return go;
    }
    // A static box (no Rigidbody).
    engine::GameObject* StaticBox(const std::string& name, glm::vec3 position, glm::vec3 size) {
        engine::GameObject* go = Make(name, position);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // Returns the body rather than the object, because tests mostly steer and read the body; the
    // object is reached through gameObject(). A kinematic box is moved by setting its transform,
    // as the joint tests do with their anchor.
    engine::Rigidbody* BodyBox(const std::string& name, glm::vec3 position, glm::vec3 size, float mass = 1,
                               bool kinematic = false) {
        engine::GameObject* go = Make(name, position);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kinematic);
        return rb;
    }

    // Null until SetUp has run.
    engine::Scene* scene = nullptr;
};

// Counts the contact callbacks its object receives, with the names of the other objects.
class ContactLog : public engine::Component {
public:
    int collisionEnters = 0, collisionExits = 0, triggerEnters = 0, triggerExits = 0;
    // One list for all four kinds, so a test can compare order as well as number.
    std::vector<std::string> log;
    engine::Collision lastCollision;
    void OnCollisionEnter(const engine::Collision& c) override {
        ++collisionEnters;
        // A copy of the last enter only. Exits and triggers leave it alone, so it can still be
        // examined after the touch has ended.
        lastCollision = c;
        // Stores the name as text, so the entry stays readable after the other object is
        // destroyed.
        log.push_back("collisionEnter:" + c.gameObject->name);
    }
    void OnCollisionExit(const engine::Collision& c) override {
        ++collisionExits;
        log.push_back("collisionExit:" + c.gameObject->name);
    }
    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnters;
        log.push_back("triggerEnter:" + other.gameObject().name);
    }
    void OnTriggerExit(engine::Collider& other) override {
        ++triggerExits;
        log.push_back("triggerExit:" + other.gameObject().name);
    }
};
