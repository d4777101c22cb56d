/*
 * Follows the cargo of one drive to find which item comes loose first and why the level was lost.
 * SetOff must come first: it stores the vehicle, where the items ride on it, their wording and the
 * strap gaps, all of which are compared or reported later. Step and Left mark the first loose
 * item, and Touched builds the cause from the stored facts and moves the mark to the item that
 * landed. Stop lets go of the vehicle, after which those calls do nothing, while the cause and the
 * mark remain.
 */
#include "game/gameplay/LossWatch.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/StuffBehavior.h"

namespace {

// Looks at direct children only, and at the start of the name, so "Pipe" also finds "Pipe 2".
bool HasChild(const engine::GameObject& item, const std::string& prefix) {
    const engine::Transform& t = item.transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->gameObject().name.rfind(prefix, 0) == 0) return true;
    return false;
}

// What the item is, from the parts it is drawn with.
struct Look {
    std::string kind;
    bool round = false, plural = false, coloured = true;
};
// The first match wins, so an item with parts of several kinds is named by the earliest test. An
// item with none of these parts is a box.
Look LookOf(const engine::GameObject& item) {
    if (HasChild(item, "Pipe")) return {"pipes", true, true, true};
    if (HasChild(item, "Hoop") || HasChild(item, "Lid")) return {"drum", true, false, true};
    if (HasChild(item, "Bore")) return {"cable reel", true, false, true};
    if (HasChild(item, "Twine")) return {"hay bale", false, false, false};
    if (HasChild(item, "Slat")) return {"crate", false, false, true};
    if (HasChild(item, "Handle") || HasChild(item, "Vent")) return {"case", false, false, true};
    return {"box", false, false, true};
}

// The colour of the item's largest drawn part.
glm::vec3 ColourOf(engine::GameObject& item) {
    glm::vec3 colour(1);
    // Starting below zero lets a flat part with no volume count too; an item with no drawn part
    // stays white.
    float biggest = -1;
    for (engine::MeshRenderer* r : item.GetComponentsInChildren<engine::MeshRenderer>()) {
        glm::vec3 lo, hi;
        r->WorldBounds(lo, hi);
        const glm::vec3 size = hi - lo;
        const float volume = size.x * size.y * size.z;
        if (volume > biggest) {
            biggest = volume;
            colour = glm::vec3(r->Color());
        }
    }
    return colour;
}

LossCause::Box SolidBox(engine::GameObject& item) {
    // The box starts inside out so that the first collider sets both corners. If no collider is
    // enabled it stays that way, and GapAbove's z test then passes over the ropes and reports no
    // gap.
    LossCause::Box box{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (engine::Collider* c : StuffBehavior::SolidColliders(item)) {
        if (!c->enabled()) continue;
        glm::vec3 lo, hi;
        c->GetBounds(lo, hi);
        box.lo = glm::min(box.lo, lo);
        box.hi = glm::max(box.hi, hi);
    }
    return box;
}

}  // namespace

LossWatch::Watched* LossWatch::Find(const engine::GameObject& item) {
    for (Watched& w : items)
        if (w.item.Get() == &item) return &w;
    return nullptr;
}

const LossWatch::Watched* LossWatch::Find(const engine::GameObject& item) const {
    for (const Watched& w : items)
        if (w.item.Get() == &item) return &w;
    return nullptr;
}

// Movement in the vehicle's own frame, so driving along does not count as slipping. Both the
// vehicle and the item must still exist; the callers check this before they ask.
glm::vec3 LossWatch::Moved(const Watched& w) const {
    return car->transform().InverseTransformPoint(w.item->transform().position()) - w.onVehicle;
}

bool LossWatch::WentForward(const engine::GameObject& item) const {
    const Watched* w = Find(item);
    return car && w && Moved(*w).z > SLID;
}

// Needs forward and downward movement together, so an item that only slid ahead on the load floor
// does not count.
bool LossWatch::FellOverTheFront(const engine::GameObject& item) const {
    const Watched* w = Find(item);
    if (!car || !w) return false;
    const glm::vec3 moved = Moved(*w);
    return moved.z > SLID && moved.y < -SLID;
}

// Gives -1 for negative x in the vehicle's frame, 1 otherwise, and 0 when no vehicle is being
// watched.
int LossWatch::SideOf(const engine::GameObject& item) const {
    if (!car) return 0;
    return car->transform().InverseTransformPoint(item.transform().position()).x < 0 ? -1 : 1;
}

void LossWatch::SetOff(CarController& vehicle) {
    car = engine::Ref<CarController>(&vehicle);
    items.clear();
    cause.reset();
    marked = nullptr;
    markedLooks.clear();
    pulse = 0;
    openFront = vehicle.holdStrappedAtBraking;

    // The buckled straps' ropes as they lie now, and whether every strap is in a buckle.
    std::vector<const engine::Transform*> buckled;
    // Collects the pivots that sit in buckles; a strap counts as fastened below when its own pivot
    // is among them.
    if (engine::Transform* buckles = CarController::Part(vehicle.transform(), CarController::BUCKLES_PART))
        for (int i = 0; i < buckles->childCount(); ++i)
            if (auto* buckle = buckles->GetChild(i)->gameObject().GetComponent<BuckleBehavior>())
                if (buckle->Occupied() && buckle->occupyBuckle) buckled.push_back(buckle->occupyBuckle.Get());
    std::vector<std::vector<glm::vec3>> ropes;
    float radius = 0;
    allFastened = true;
    for (auto& strap : vehicle.springBones) {
        if (!strap) continue;
        // Only a strap in a buckle runs over the load; one left free hangs by its anchor.
        if (!strap->pivot || std::find(buckled.begin(), buckled.end(), &strap->pivot->transform()) == buckled.end()) {
            allFastened = false;
            continue;
        }
        std::vector<glm::vec3> rope;
        for (auto& bone : strap->bones) {
            if (!bone) continue;
            rope.push_back(bone->transform().position());
            // One radius serves all the ropes, and the last bone read sets it, so the straps are
            // taken to be equally thick.
            if (auto* sphere = bone->GetComponent<engine::SphereCollider>()) radius = sphere->radius();
        }
        // The pivot closes the line at the buckle; without it the stretch after the last bone
        // would be missing from the gap measurement.
        if (strap->pivot) rope.push_back(strap->pivot->transform().position());
        ropes.push_back(std::move(rope));
    }

    for (auto& stuff : vehicle.stuffs) {
        if (!stuff) continue;
        engine::GameObject& item = stuff->gameObject();
        const Look look = LookOf(item);
        Watched w;
        w.item = engine::Ref<engine::GameObject>(&item);
        w.onVehicle = vehicle.transform().InverseTransformPoint(item.transform().position());
        w.words = look.coloured ? LossCause::ColourName(ColourOf(item)) + " " + look.kind : look.kind;
        w.round = look.round;
        w.plural = look.plural;
        // Measured now because the straps and the load shift once the drive begins, and the cause
        // is about how they lay at set-off.
        w.gap = LossCause::GapAbove(SolidBox(item), ropes, radius);
        items.push_back(std::move(w));
    }
    // Items that would read the same are told apart by where they ride.
    for (Watched& w : items) {
        // Renaming changes the words that later rounds compare, so items that still read the same
        // are split again. Of three brown boxes, one high and two low, the low pair both become
        // "lower brown box" and a later round can make them "front lower" and "rear lower".
        std::vector<Watched*> same;
        for (Watched& o : items)
            if (o.words == w.words) same.push_back(&o);
        if (same.size() < 2) continue;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (Watched* o : same) lo = glm::min(lo, o->onVehicle), hi = glm::max(hi, o->onVehicle);
        const glm::vec3 spread = hi - lo;
        const std::string base = w.words;
        for (Watched* o : same) {
            const glm::vec3 p = o->onVehicle;
            std::string where;
            // The axis with the widest spread gives the word, and its midpoint divides the group.
            // Boxes riding at heights 0.4 and 1.2, closer together in x and z, have a spread of
            // 0.8; the second lies 0.8 above the lowest, more than 0.4, and is "upper".
            if (spread.y >= spread.x && spread.y >= spread.z) where = p.y - lo.y > spread.y / 2 ? "upper" : "lower";
            else if (spread.z >= spread.x) where = p.z - lo.z > spread.z / 2 ? "front" : "rear";
            else where = p.x - lo.x > spread.x / 2 ? "right" : "left";
            o->words = where + " " + base;
        }
    }
}

void LossWatch::Mark(engine::GameObject& item) {
    // Marking the same item again would take the glowing copies for its usual materials, and the
    // real ones would be lost.
    if (marked.Get() == &item) return;
    // The first item to come loose is traced; a mark that moves on to the item that reached the
    // road first gives the other its own look back.
    if (!marked) engine::Trace::Emit("cargo_loose", {{"item", item.name}});
    for (MarkedLook& look : markedLooks)
        if (look.renderer) look.renderer->SetMaterial(look.usual);
    markedLooks.clear();
    marked = engine::Ref<engine::GameObject>(&item);
    // Its own copies of its materials: other items share them.
    for (engine::MeshRenderer* r : item.GetComponentsInChildren<engine::MeshRenderer>()) {
        auto glowing =
            r->material ? std::make_shared<engine::Material>(*r->material) : engine::Material::Create(glm::vec4(1));
        markedLooks.push_back({engine::Ref<engine::MeshRenderer>(r), glowing, r->material});
        r->SetMaterial(glowing);
    }
    // Sets the glow at once, so the new materials do not wait for the next Step.
    Glow();
}

void LossWatch::Glow() {
    // The wave runs from 1 at the start of a pulse to 0 halfway through, so the emission swings
    // between the full MARK_GLOW and 35% of it and never goes dark.
    const float glow = 0.5f + 0.5f * std::cos(pulse * 2 * 3.14159265f / PULSE_SECONDS);
    for (MarkedLook& look : markedLooks) look.glowing->emission = MARK_GLOW * (0.35f + 0.65f * glow);
}

// Only one item is marked here: the first in the list found beyond SLID. Once a mark exists the
// search is skipped, and the step just advances the pulse.
void LossWatch::Step() {
    if (!car) return;
    if (!marked)
        for (Watched& w : items)
            if (w.item && glm::length(Moved(w)) > SLID) {
                Mark(*w.item);
                break;
            }
    if (marked) {
        pulse += engine::Time::deltaTime;
        Glow();
    }
}

void LossWatch::Stop() {
    // Glow is no longer called by Step after this, so the mark is left at full strength instead of
    // wherever the pulse happened to be.
    for (MarkedLook& look : markedLooks) look.glowing->emission = MARK_GLOW;
    car = nullptr;
}

// Catches an item that leaves before Step has seen it move far enough. Items not listed at set-off
// are ignored, and an existing mark stays where it is.
void LossWatch::Left(engine::GameObject& item) {
    if (car && !marked && Find(item)) Mark(item);
}

void LossWatch::Touched(engine::GameObject& item) {
    // The first touch decides the cause; later items landing on the road neither change it nor
    // take the mark.
    if (cause || !car) return;
    LossCause c;
    c.item = item.name;
    // The vehicle's deltaTime is used here as the time into the drive, measured against the
    // lengths of its speed-up and cruise.
    c.phase = LossCause::PhaseAt(car->deltaTime, car->accelarationTime, car->movingTime);
    c.openFront = openFront;
    c.allFastened = allFastened;
    if (auto* stuff = item.GetComponent<StuffBehavior>()) c.held = stuff->lockedByStrap;
    // An item that was not listed at set-off keeps empty words and no gap, and the sentence then
    // calls it "load".
    if (const Watched* w = Find(item)) {
        c.words = w->words;
        c.round = w->round;
        c.plural = w->plural;
        c.gap = w->gap;
    }
    cause = c;
    Mark(item);
}
