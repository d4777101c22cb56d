#pragma once
#include <utility>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/gameplay/LossReplay.h"
#include "game/gameplay/LossWatch.h"

class GameController;

// The ground of the main scene. While checking, the first cargo item ("Stuff") that touches it
// plays "Break" and, LOSS_DELAY seconds later, ends the level as lost. Its collider is on only
// while checking. When the loss is reported, the cargo lying on the road stays in sight where it
// lies (a still copy of its look), instead of dropping through the road under the fail card when
// the road's collider goes off with the level's end. Through the drive it keeps a LossWatch: the
// first item to come loose is marked and followed (the drive's countdown gives way when the camera
// turns to it), and a loss is traced ("loss_cause") and told on the fail card in words; under the
// fail card the last moments of the drive are drawn again (LossReplay) and end on the picture the
// loss left.
class GroundBehavior : public engine::Component {
public:
    static constexpr float LOSS_DELAY = 1.5f;

    engine::Ref<GameController> gameController;  // scene data
    bool checking = false;

    // Arms or disarms the loss detection, switching the ground's collider with it. A loss still
    // waiting to be reported is dropped: the level it belongs to has been decided.
    virtual void Checking(bool check);

    void OnCollisionEnter(const engine::Collision& collision) override;
    void FixedUpdate() override;

    // The vehicle's fall detector saw `item` leave the vehicle.
    void LeftTheVehicle(engine::GameObject& item);
    // What this drive's watch knows (the marked item, the cause of a loss).
    const LossWatch& Watch() const { return watch; }
    // The last moments of the drive, drawn again under the fail card.
    const LossReplay& LastMoments() const { return replay; }

    // Cargo has touched the road and the loss is waiting to be reported.
    bool LossPending() const { return static_cast<bool>(loss); }

    // Cargo whose lowest point is within this of the road's top counts as lying on it.
    static constexpr float ON_THE_ROAD = 0.25f;

private:
    engine::Routine Loss();
    engine::Routine PlayAgain();
    bool AheadOfTheVehicle(const engine::GameObject& item) const;
    void TurnToTheFall(engine::GameObject& item, bool fromAbove, int side);
    // The items left lying on the road, each with its still copy.
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> KeepFallenCargoInSight();
    void ShowTheLossAgain(const std::vector<std::pair<engine::GameObject*, engine::GameObject*>>& lying);
    engine::RoutineHandle loss;
    bool reportingLoss = false;
    bool settingOff = false;
    bool touchedFromAbove = false;
    int touchedSide = 0;  // the side of the vehicle it touched the road on
    engine::Ref<engine::GameObject> fallenStill;
    LossWatch watch;
    LossReplay replay;
    engine::RoutineHandle replaying;
};
