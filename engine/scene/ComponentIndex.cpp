/*
 * Maintains one sorted list per per-frame callback plus a queue of components waiting for Start.
 * Enabled inserts a component at its place in scene order, and Live walks a list to build a
 * snapshot of weakly checked references. Disabling does not touch the lists: stale entries stay
 * until the next Live removes them. The bits in a component's listed field mirror the lists
 * holding it, so both must change together.
 */
#include "engine/scene/ComponentIndex.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
uint64_t _nextSceneOrder = 0;
uint64_t _nextObjectOrder = 0;

uint8_t Bit(ComponentIndex::Callback callback) { return static_cast<uint8_t>(1u << callback); }

// What Live lists: the object active and staying, the component staying with OnEnable done.
bool IsLive(const Component& c) {
    const GameObject& go = c.gameObject();
    return c.IsAlive() && !c.IsDestroying() && c.IsEnabledCallbackDone() && go.IsAlive() && !go.IsDestroying() &&
           go.activeInHierarchy();
}
}  // namespace

ComponentIndex& ComponentIndex::Get() {
    // Never destroyed: scenes freed during static destruction still unlist their components.
    static ComponentIndex* instance = new ComponentIndex;
    return *instance;
}

uint64_t ComponentIndex::NextSceneOrder() { return ++_nextSceneOrder; }
uint64_t ComponentIndex::NextObjectOrder() { return ++_nextObjectOrder; }

// Scene numbers handed out by NextSceneOrder start at 1, so an object without a scene, at 0, sorts
// before those scenes.
ComponentIndex::Order ComponentIndex::OrderOf(const Component& component) {
    const GameObject& go = *component.owner;
    return {go.ownerScene ? go.ownerScene->sceneOrder : 0, go.sceneOrder, component.InstanceId()};
}

void ComponentIndex::Insert(Callback callback, Component& component) {
    Order order = OrderOf(component);
    auto& list = lists[callback];
    // Keeps the list sorted without a full sort: {1, 3, 9} goes between {1, 2, 5} and {1, 4, 6},
    // comparing scene, then object, then component.
    auto at = std::upper_bound(list.begin(), list.end(), order, [](const Order& o, const Entry& e) { return o < e.order; });
    list.insert(at, {order, &component});
    component.listed |= Bit(callback);
}

void ComponentIndex::Enabled(Component& component) {
    for (int cb = 0; cb < CALLBACK_COUNT; ++cb) {
        auto callback = static_cast<Callback>(cb);
        // A component disabled and enabled again before the next Live still has its old entry; the
        // listed test prevents a second one and thus a double call.
        if (!(component.idleCallbacks & Bit(callback)) && !(component.listed & Bit(callback))) Insert(callback, component);
    }
    if (!component.started) startQueue.emplace_back(&component);
}

void ComponentIndex::Forget(Component& component) {
    for (int cb = 0; cb < CALLBACK_COUNT && component.listed; ++cb) {
        auto callback = static_cast<Callback>(cb);
        if (!(component.listed & Bit(callback))) continue;
        // The lists hold raw pointers, so an entry left behind would dangle once the component is
        // freed.
        std::erase_if(lists[cb], [&](const Entry& e) { return e.component == &component; });
        component.listed &= static_cast<uint8_t>(~Bit(callback));
    }
}

void ComponentIndex::Unlist(GameObject& object) {
    for (auto& c : object.Components()) Forget(*c);
}

// Needs Unlist first: Insert is called here without testing listed, so a remaining entry would be
// duplicated. The start queue needs no such step, as its order is computed when a batch is taken.
void ComponentIndex::Relist(GameObject& object) {
    for (auto& c : object.Components())
        if (c->IsAlive() && c->IsEnabledCallbackDone())
            for (int cb = 0; cb < CALLBACK_COUNT; ++cb) {
                auto callback = static_cast<Callback>(cb);
                if (!(c->idleCallbacks & Bit(callback))) Insert(callback, *c);
            }
}

std::vector<Ref<Component>> ComponentIndex::Live(Callback callback) {
    auto& list = lists[callback];
    const uint8_t bit = Bit(callback);
    std::vector<Ref<Component>> out;
    out.reserve(list.size());
    // Entries of components that were disabled, or whose class turned out not to have this
    // callback, leave the list here.
    std::erase_if(list, [&](const Entry& e) {
        Component* c = e.component;
        // The idle bit is set by the base callback itself, so a class without an override is
        // called once and leaves on the following pass.
        if (!c->IsEnabledCallbackDone() || (c->idleCallbacks & bit)) {
            c->listed &= static_cast<uint8_t>(~bit);
            return true;
        }
        // An enabled component that is not live now keeps its entry and is only left out of this
        // snapshot.
        if (IsLive(*c)) out.emplace_back(c);
        return false;
    });
    return out;
}

std::vector<Ref<Component>> ComponentIndex::TakeStartBatch() {
    std::vector<Ref<Component>> batch;
    // Emptying the queue first sends components enabled while the batch runs to the next batch.
    batch.swap(startQueue);
    std::vector<Ref<Component>> later;
    std::erase_if(batch, [&](const Ref<Component>& ref) {
        Component* c = ref.Get();
        // Gone, started, or disabled (enabling it again queues it again): nothing to wait for.
        if (!c || c->HasStarted() || !c->IsEnabledCallbackDone()) return true;
        if (c->IsDestroying() || c->gameObject().IsDestroying()) return true;
        // Still enabled but not live at the moment, so it goes back into the queue rather than
        // losing its Start.
        if (!IsLive(*c)) {
            later.push_back(ref);
            return true;
        }
        return false;
    });
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        return OrderOf(*a) < OrderOf(*b);
    });
    // Being enabled twice before starting queues a component twice. Both references have the same
    // order, so sorting has made them adjacent, as unique requires.
    batch.erase(std::unique(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) { return a.Get() == b.Get(); }),
                batch.end());
    for (auto& ref : later) startQueue.push_back(std::move(ref));
    return batch;
}

void ComponentIndex::Clear() {
    for (auto& list : lists) {
        // Dereferences each entry, so listed components must still exist; the zeroed bits keep
        // their destructors from searching the emptied lists.
        for (auto& e : list) e.component->listed = 0;
        list.clear();
    }
    startQueue.clear();
}

}  // namespace engine
