#include "game/gameplay/GroundBehavior.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/core/GameController.h"
#include "game/gameplay/CameraFollow.h"
#include "game/presentation/AudioController.h"

HAUL_COMPONENT(GroundBehavior) {
    t.Field("gameController", &GroundBehavior::gameController);
    t.Method("Checking", &GroundBehavior::Checking);
}

void GroundBehavior::Checking(bool check) {
    if (loss) StopRoutine(loss);
    loss = {};
    checking = check;
    for (auto* collider : gameObject().GetComponents<engine::Collider>()) collider->SetEnabled(check);
}

void GroundBehavior::OnCollisionEnter(const engine::Collision& collision) {
    if (!checking || !collision.gameObject || !collision.gameObject->CompareTag("Stuff")) return;
    loss = StartRoutine(Loss());
    // The player sees the item land: the camera leaves the vehicle for it until the loss is reported.
    if (gameController && gameController->cameraFollow) gameController->cameraFollow->HoldInView(collision.gameObject->transform());
}

engine::Routine GroundBehavior::Loss() {
    checking = false;  // the collider stays on: the item lands, and no second loss starts
    if (AudioController* audio = AudioController::Instance()) audio->Play("Break");
    co_await engine::WaitForSeconds{LOSS_DELAY};
    loss = {};  // ending the level switches checking off, which must not stop this routine
    if (gameController) gameController->EndGame(false);
}
