#include "game/gameplay/GroundBehavior.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/StillCopy.h"
#include "game/gameplay/StuffBehavior.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/UIController.h"

HAUL_COMPONENT(GroundBehavior) {
    t.Field("gameController", &GroundBehavior::gameController);
    t.Method("Checking", &GroundBehavior::Checking);
}

void GroundBehavior::Checking(bool check) {
    if (replaying) StopRoutine(replaying);
    replaying = {};
    if (!check && reportingLoss) {
        ShowTheLossAgain(KeepFallenCargoInSight());
    } else {
        replay.Clear();
    }
    if (loss) StopRoutine(loss);
    loss = {};
    checking = check;
    // The drive starts: the vehicle sets off at the next physics step, its straps pulled tight.
    settingOff = check;
    if (!check) watch.Stop();
    for (auto* collider : gameObject().GetComponents<engine::Collider>()) collider->SetEnabled(check);
}

void GroundBehavior::OnCollisionEnter(const engine::Collision& collision) {
    // An item of several colliders (a bundle of pipes) is its body's object.
    engine::GameObject* item = collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
    if (!checking || !item || !item->CompareTag("Stuff")) return;
    // When and what touched first: the level checker tells from it in which phase of the drive a plan lost.
    engine::Trace::Emit("cargo_down", {{"item", item->name}});
    watch.Touched(*item);
    loss = StartRoutine(Loss());
    // The player sees the item land: the camera leaves the vehicle for it until the loss is reported.
    touchedFromAbove = AheadOfTheVehicle(*item);
    touchedSide = watch.SideOf(*item);
    TurnToTheFall(*item, touchedFromAbove, touchedSide);
}

void GroundBehavior::FixedUpdate() {
    if (settingOff) {
        settingOff = false;
        engine::GameObject* car = engine::GameObject::FindWithTag("Car");
        if (auto* vehicle = car ? car->GetComponent<CarController>() : nullptr) {
            watch.SetOff(*vehicle);
            std::vector<engine::GameObject*> recorded{car};
            for (auto& stuff : vehicle->stuffs)
                if (stuff) recorded.push_back(&stuff->gameObject());
            replay.Begin(std::move(recorded));
        }
    }
    watch.Step();
    // The marked item going over an open front leaves the vehicle unseen by the fall detector
    // behind the deck: the camera turns to it as it drops, looking down past the cab.
    if (checking && gameController && gameController->cameraFollow && !gameController->cameraFollow->Held())
        if (engine::GameObject* marked = watch.Marked(); marked && watch.FellOverTheFront(*marked))
            TurnToTheFall(*marked, true, watch.SideOf(*marked));
    replay.Record(engine::Time::fixedDeltaTime);
}

// The fail card is up: the vehicle and its cargo are left as still copies where they are (the
// cargo on the road already is), and the last moments of the drive are drawn again with them.
void GroundBehavior::ShowTheLossAgain(const std::vector<std::pair<engine::GameObject*, engine::GameObject*>>& lying) {
    engine::GameObject* car = engine::GameObject::FindWithTag("Car");
    if (!car) return;
    std::vector<engine::GameObject*> stills{StillCopy::Leave(*car)};
    std::vector<engine::Renderer*> lines;
    for (auto* line : car->GetComponentsInChildren<engine::LineRenderer>()) lines.push_back(line);
    if (auto* vehicle = car->GetComponent<CarController>())
        for (auto& stuff : vehicle->stuffs) {
            if (!stuff) continue;
            engine::GameObject* item = &stuff->gameObject();
            auto it = std::find_if(lying.begin(), lying.end(), [&](const auto& p) { return p.first == item; });
            stills.push_back(it != lying.end() ? it->second : StillCopy::Leave(*item));
            auto cause = watch.Cause();
            if (stills.back() && cause && cause->item == item->name)
                fallenStill = engine::Ref<engine::GameObject>(stills.back());
        }
    replay.Freeze(stills, lines);
    replaying = StartRoutine(PlayAgain());
}

engine::Routine GroundBehavior::PlayAgain() {
    replay.Show(0);
    co_await engine::WaitForNextFrame{};
    // The level has ended and the camera has stopped: it goes with the item that touched the road
    // as its past is drawn again, and comes to rest where it lies.
    if (fallenStill && fallenStill->transform().childCount() > 0 && gameController && gameController->cameraFollow)
        gameController->cameraFollow->HoldInView(*fallenStill->transform().GetChild(0), touchedFromAbove, touchedSide);
    for (float t = engine::Time::deltaTime; replay.Show(t); t += engine::Time::deltaTime) {
        if (replay.Playing() && gameController && gameController->cameraFollow)
            gameController->cameraFollow->SnapToHeld();
        co_await engine::WaitForNextFrame{};
    }
    replaying = {};
}

void GroundBehavior::LeftTheVehicle(engine::GameObject& item) {
    watch.Left(item);
    // The player follows the item that came loose as it goes over the side.
    if (gameController && gameController->cameraFollow && watch.Marked() == &item)
        TurnToTheFall(item, AheadOfTheVehicle(item), watch.SideOf(item));
}

// The camera leaves the vehicle for a falling item (over the side, over an open front, or on the
// road already). The count of the drive gives way: the load is lost, and looking down past the
// cab, or with the vehicle driving off toward the top of the picture, its digits would stand over
// the vehicle.
void GroundBehavior::TurnToTheFall(engine::GameObject& item, bool fromAbove, int side) {
    if (!gameController) return;
    if (gameController->cameraFollow) gameController->cameraFollow->HoldInView(item.transform(), fromAbove, side);
    if (gameController->UI) gameController->UI->RenderCountDown(false);
}

// An item thrown forward off the vehicle by the braking (over an open front, beside the cab).
bool GroundBehavior::AheadOfTheVehicle(const engine::GameObject& item) const { return watch.WentForward(item); }

engine::Routine GroundBehavior::Loss() {
    checking = false;  // the collider stays on: the item lands, and no second loss starts
    if (AudioController* audio = AudioController::Instance()) audio->Play("Break");
    co_await engine::WaitForSeconds{LOSS_DELAY};
    loss = {};  // ending the level switches checking off, which must not stop this routine
    reportingLoss = true;
    if (gameController && gameController->State() == LevelState::Driving) {
        if (auto cause = watch.Cause()) {
            // What the player is told, with the facts it is built from.
            engine::Trace::Emit("loss_cause",
                                {{"item", cause->item},
                                 {"phase", LossCause::PhaseName(cause->phase)},
                                 {"held", cause->held},
                                 {"gap", cause->gap ? engine::TraceValue(std::round(double(*cause->gap) * 1000) / 1000)
                                                    : engine::TraceValue(engine::RawJson{"null"})},
                                 {"card", cause->Sentence()}});
            if (gameController->UI) gameController->UI->ShowLossCause(cause->Sentence());
        }
    }
    if (gameController) gameController->EndGame(false);
    reportingLoss = false;
}

namespace {

// The box around the enabled colliders given (empty, min above max, when there are none).
struct Bounds {
    glm::vec3 lo{1e30f}, hi{-1e30f};
    bool Empty() const { return lo.x > hi.x; }
};
Bounds Around(const std::vector<engine::Collider*>& colliders) {
    Bounds b;
    for (const engine::Collider* collider : colliders) {
        if (!collider->enabled()) continue;
        glm::vec3 lo, hi;
        collider->GetBounds(lo, hi);
        b.lo = glm::min(b.lo, lo);
        b.hi = glm::max(b.hi, hi);
    }
    return b;
}

}  // namespace

// The level is decided and the road's collider is about to go off: what lies on the road (and
// what lies on that) is left there as a still picture, its own bodies falling on unseen, so the
// fail card shows it.
std::vector<std::pair<engine::GameObject*, engine::GameObject*>> GroundBehavior::KeepFallenCargoInSight() {
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> left;
    const Bounds road = Around(gameObject().GetComponents<engine::Collider>());
    if (road.Empty()) return left;
    struct Piece {
        engine::GameObject* item;
        Bounds box;
        bool lying = false;
    };
    std::vector<Piece> pieces;
    // An item's outline is its solid colliders: a drum's catch reaches well below the drum.
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff")) {
        Bounds box = Around(StuffBehavior::SolidColliders(*item));
        if (!box.Empty()) pieces.push_back({item, box});
    }
    auto restsOn = [](const Bounds& upper, const Bounds& lower) {
        return upper.lo.y <= lower.hi.y + ON_THE_ROAD && upper.lo.x < lower.hi.x && lower.lo.x < upper.hi.x &&
               upper.lo.z < lower.hi.z && lower.lo.z < upper.hi.z;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (Piece& piece : pieces) {
            if (piece.lying) continue;
            piece.lying = piece.box.lo.y <= road.hi.y + ON_THE_ROAD ||
                          std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.lying && restsOn(piece.box, p.box); });
            grew = grew || piece.lying;
        }
    }
    for (Piece& piece : pieces)
        if (piece.lying) left.emplace_back(piece.item, StillCopy::Leave(*piece.item));
    return left;
}
