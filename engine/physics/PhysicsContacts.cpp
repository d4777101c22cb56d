// Contact and trigger notifications: touches are tracked per pair of colliders; a touch begins when
// Bullet reports a point closer than Physics::CONTACT_OFFSET and ends when there is none.
#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
constexpr size_t MAX_CONTACTS_PER_TOUCH = 8;

// Velocity before the step that made the contact (the solver has already stopped the bodies).
glm::vec3 VelocityOf(const Ref<Rigidbody>& rb) { return rb && rb->record ? rb->record->velocityBeforeStep : glm::vec3(0); }
}  // namespace

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int childIndex) const {
    switch (static_cast<PhysicsObjectKind>(o->getUserIndex())) {
        case PhysicsObjectKind::BODY: {
            auto* r = static_cast<PhysicsBodyRecord*>(o->getUserPointer());
            if (r->colliders.empty()) return nullptr;
            if (!r->compound) return r->colliders[0];
            if (childIndex >= 0 && childIndex < static_cast<int>(r->colliders.size())) return r->colliders[static_cast<size_t>(childIndex)];
            return nullptr;
        }
        case PhysicsObjectKind::COLLIDER: return static_cast<PhysicsColliderRecord*>(o->getUserPointer())->component;
        default: return nullptr;
    }
}

void PhysicsWorld::ScanContacts() {
    // The touches are updated where they are kept: a pair touching step after step keeps its entry
    // (and the room for its points); what this pass did not see has ended.
    const uint64_t scan = ++contactScans;
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        // The points of a manifold nearly always belong to one pair of colliders: look it up once.
        Collider* lastC0 = nullptr;
        Collider* lastC1 = nullptr;
        Touch* touch = nullptr;
        bool swap = false;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() >= Physics::CONTACT_OFFSET) continue;
            Collider* c0 = ColliderAt(o0, pt.m_index0);
            Collider* c1 = ColliderAt(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!touch || c0 != lastC0 || c1 != lastC1) {
                lastC0 = c0;
                lastC1 = c1;
                swap = c1->InstanceId() < c0->InstanceId();
                Collider* a = swap ? c1 : c0;
                Collider* b = swap ? c0 : c1;
                auto [it, inserted] = touching.try_emplace(PairKey{a->InstanceId(), b->InstanceId()});
                touch = &it->second;
                Touch& t = *touch;
                if (t.scan != scan) {  // the pair's first point in this pass: what the touch is now
                    t.scan = scan;
                    t.began = inserted;
                    if (inserted) {
                        t.a = a;
                        t.b = b;
                    }
                    t.trigger = trigger;
                    Rigidbody* bodyA = a->record && a->record->owner ? a->record->owner->component : nullptr;
                    Rigidbody* bodyB = b->record && b->record->owner ? b->record->owner->component : nullptr;
                    if (inserted || t.bodyA.Get() != bodyA) t.bodyA = bodyA;
                    if (inserted || t.bodyB.Get() != bodyB) t.bodyB = bodyB;
                    t.relativeVelocity = VelocityOf(t.bodyB) - VelocityOf(t.bodyA);
                    t.contacts.clear();
                }
            }
            Touch& t = *touch;
            if (t.contacts.size() < MAX_CONTACTS_PER_TOUCH) {
                ContactPoint cp;
                cp.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
                // Bullet's normal points from body1 towards body0.
                glm::vec3 towards0 = ToGlm(pt.m_normalWorldOnB);
                cp.normal = swap ? -towards0 : towards0;
                cp.separation = pt.getDistance();
                t.contacts.push_back(cp);
            }
        }
        // Trigger manifolds keep stale points while bodies pass through; start fresh every step.
        if (trigger) m->clearManifold();
    }

    // Ends first, then beginnings, each in pair order.
    std::vector<TouchEvent> events;
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->second.scan == scan) {
            ++it;
            continue;
        }
        TouchEvent e{it->first, std::move(it->second), false};
        e.touch.contacts.clear();
        events.push_back(std::move(e));
        it = touching.erase(it);
    }
    for (auto& [key, t] : touching)
        if (t.began) events.push_back(TouchEvent{key, t, true});
    Dispatch(events);
}

void PhysicsWorld::EndTouchesOf(Collider& c) {
    uint64_t id = c.InstanceId();
    std::vector<TouchEvent> events;
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->first.first == id || it->first.second == id) {
            TouchEvent e{it->first, std::move(it->second), false};
            e.touch.contacts.clear();
            events.push_back(std::move(e));
            it = touching.erase(it);
        } else {
            ++it;
        }
    }
    Dispatch(events);
}

void PhysicsWorld::Dispatch(std::vector<TouchEvent>& events) {
    for (auto& e : events) {
        // A callback may have switched one of the two off meanwhile: its exit has been delivered then.
        if (e.enter && !touching.count(e.key)) continue;
        Deliver(e, true);
        if (e.enter && !touching.count(e.key)) continue;
        Deliver(e, false);
    }
}

void PhysicsWorld::Deliver(const TouchEvent& e, bool sideA) {
    const Touch& t = e.touch;
    Collider* self = sideA ? t.a.Get() : t.b.Get();
    Collider* other = sideA ? t.b.Get() : t.a.Get();
    if (!self || !other) return;
    Rigidbody* selfBody = (sideA ? t.bodyA : t.bodyB).Get();
    Rigidbody* otherBody = (sideA ? t.bodyB : t.bodyA).Get();

    std::vector<GameObject*> receivers{&self->gameObject()};
    if (selfBody && &selfBody->gameObject() != receivers[0]) receivers.push_back(&selfBody->gameObject());

    Collision collision;
    if (!t.trigger) {
        collision.collider = other;
        collision.gameObject = &other->gameObject();
        collision.rigidbody = otherBody;
        collision.thisCollider = self;
        collision.relativeVelocity = sideA ? t.relativeVelocity : -t.relativeVelocity;
        collision.contacts = t.contacts;
        if (!sideA)
            for (auto& cp : collision.contacts) cp.normal = -cp.normal;
    }
    for (GameObject* go : receivers) {
        if (go->IsDestroying() || !go->IsAlive() || !go->activeInHierarchy()) continue;
        std::vector<Ref<Component>> components;
        for (auto& c : go->Components()) components.emplace_back(c.get());
        for (auto& c : components) {
            if (!c || c->IsDestroying() || !c->IsEnabledCallbackDone()) continue;
            if (!t.a || !t.b) return;  // one side went away inside a callback
            if (t.trigger) {
                if (e.enter) c->OnTriggerEnter(*other);
                else c->OnTriggerExit(*other);
            } else {
                if (e.enter) c->OnCollisionEnter(collision);
                else c->OnCollisionExit(collision);
            }
        }
    }
}

}  // namespace engine
