/*
 * Runs the Start callbacks and the deferred destroys of a frame. Destroy requests gather as raw
 * pointers in one static queue, which FlushDestroyed empties batch by batch: callbacks first, then
 * the liveness flags, and last the memory of the game objects, scene by scene.
 */
#include "engine/scene/SceneLifecycle.h"

#include <algorithm>

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::vector<Object*>& DestroyQueue() {
    static std::vector<Object*> queue;
    return queue;
}
}  // namespace

void SceneLifecycle::RunStarts() {
    // Each pass takes the components that earlier Starts added. The limit ends a chain in which
    // every Start adds another component: the eighth pass is the last of this call.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto& c : ComponentIndex::Get().TakeStartBatch())
            if (c && !c->HasStarted() && c->IsEnabledCallbackDone()) {
                any = true;
                c->RunStart();
            }
        if (!any) break;
    }
}

void SceneLifecycle::QueueDestroy(Object* object) { DestroyQueue().push_back(object); }

void SceneLifecycle::ClearDestroyQueue() { DestroyQueue().clear(); }

void SceneLifecycle::FlushDestroyed() {
    std::vector<Scene*> touched;
    auto& queue = DestroyQueue();
    while (!queue.empty()) {
        std::vector<Object*> batch;
        // Destroys requested by the callbacks below land in the emptied queue and form the next
        // batch of the outer loop.
        batch.swap(queue);
        for (Object* obj : batch) {
            // If a parent and its child are both queued, the parent's turn marks the child dead
            // and the child's own entry is skipped here. The flag can still be read because game
            // objects are freed only after the loop.
            if (!obj->IsAlive()) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                std::vector<GameObject*> hierarchy;
                go->CollectHierarchy(hierarchy, true);
                std::vector<Ref<Component>> comps;
                for (GameObject* g : hierarchy) {
                    g->destroying = true;
                    for (auto& c : g->Components()) comps.emplace_back(c.get());
                }
                for (auto& c : comps)
                    if (c && c->onEnableDone) {
                        c->onEnableDone = false;
                        c->OnDisable();
                    }
                for (auto& c : comps)
                    if (c) {
                        // Routines stop before OnDestroy, and also for components that never woke,
                        // which get no OnDestroy.
                        RoutineScheduler::Get().StopAllOf(c.Get());
                        c->destroying = true;
                        if (c->awoken) c->OnDestroy();
                    }
                Transform& t = go->transform();
                // The parent may survive, so its child list must drop this transform before the
                // memory goes.
                if (t.parent()) std::erase(t.parent()->children, &t);
                t.parentTransform = nullptr;
                for (GameObject* g : hierarchy) {
                    for (auto& c : g->Components()) c->MarkDead();
                    g->MarkDead();
                    touched.push_back(g->ownerScene);
                }
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                if (dynamic_cast<Transform*>(c)) continue;  // a transform goes with its object
                c->destroying = true;
                if (c->onEnableDone) {
                    c->onEnableDone = false;
                    c->OnDisable();
                }
                RoutineScheduler::Get().StopAllOf(c);
                if (c->awoken) c->OnDestroy();
                c->MarkDead();
                // Comes after MarkDead and is the last step, as c may no longer exist afterwards.
                c->owner->RemoveDestroyedComponents();
            }
        }
    }
    // One scene can be listed many times, once per destroyed object; removing duplicates sweeps
    // each scene once.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Scene* s : touched) s->RemoveDead();
}

void SceneLifecycle::NotifyApplicationQuit() {
    std::vector<Ref<Component>> all;
    ForEachObject([&](GameObject& go) {
        for (auto& c : go.Components()) all.emplace_back(c.get());
    });
    // The handles were collected beforehand, so a quit callback may create or destroy objects
    // without disturbing this loop.
    for (auto& c : all)
        if (c && c->HasAwoken()) c->OnApplicationQuit();
}

}  // namespace engine
