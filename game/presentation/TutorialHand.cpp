/*
 * Moves a pointing hand through a repeating gesture on the screen. Each LateUpdate rebuilds the
 * path `way` in screen pixels, from the solution's first move or through TowardTheLoad, and a
 * clock running over one cycle chooses the point that PointAt gives to the fingertip. With fewer
 * than two points on the path, Rest puts back the placement saved in Awake. The flag `showing`
 * links the two states: it decides whether the clock runs on or restarts, and keeps Rest from
 * writing the placement again when nothing has moved.
 */
#include "game/presentation/TutorialHand.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Polyline.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/LevelSolution.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CarController.h"

HAUL_COMPONENT(TutorialHand) { t.Field("tutorial", &TutorialHand::tutorial); }

namespace {

float SmoothStep(float x) {
    // The clamp keeps the easing within 0..1. The curve is flat at both ends, so a motion starts
    // and stops softly: 0.25 gives about 0.16, 0.5 gives 0.5.
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

}  // namespace

void TutorialHand::Awake() {
    // Taken before PointAt first overwrites these values; Rest writes them back and PointAt scales
    // from the saved scale.
    if (auto* rect = GetComponent<engine::RectTransform>())
        rest = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, transform().localScale()};
}

void TutorialHand::LateUpdate() {
    const bool tutorialUp = tutorial && tutorial->activeInHierarchy();
    // Rebuilt every frame, so the path follows the clip, load and buckle as their screen points
    // change.
    way.clear();
    if (tutorialUp && FindMove()) {
        if (auto from = ScreenLocator::ScreenPoint(*clip)) way.push_back(*from);
        for (glm::vec2 corner : overTheLoad()) way.push_back(corner);
        if (auto to = ScreenLocator::DropScreenPoint(bucklePath)) way.push_back(*to);
    } else if (!tutorialUp) {
        // Used only with the tutorial card down. If the card is up but no move was found, the path
        // stays empty and the hand rests.
        TowardTheLoad();
    }
    if (way.size() < 2) {
        Rest();
        return;
    }
    // Each showing starts with the press on the clip.
    elapsed = showing ? std::fmod(elapsed + engine::Time::deltaTime, CYCLE) : 0;
    float t = elapsed;
    // Each failed test has already taken its phase off t, so the branches must stay in this order.
    // At elapsed 1.0 the press is over, t becomes 0.65, and 0.65 / 1.3 puts the hand halfway along
    // the path.
    if (t < PRESS) {
        PointAt(way.front(), SmoothStep(t / PRESS));
    } else if ((t -= PRESS) < CARRY) {
        PointAt(Along(way, SmoothStep(t / CARRY)), 1);
    } else if ((t -= CARRY) < HOLD) {
        PointAt(way.back(), 1 - SmoothStep(t / HOLD));
    } else {
        PointAt(way.back(), 0);
    }
    showing = true;
}

// The move the tutorial shows: the first step of the level's solution (found once per level).
bool TutorialHand::FindMove() {
    // While the clip is held, its paths and `overTheLoad` stay valid for reuse. A failed search
    // leaves the clip unset, so the next frame tries again.
    if (clip) return true;
    overTheLoad = nullptr;
    GameController* gc = engine::FindObjectOfType<GameController>();
    if (!gc) return false;
    std::string error;
    auto solution = LevelSolution::ForScene(GameController::SceneOfLevel(gc->currentLevel), error);
    if (!solution || solution->steps.empty()) return false;
    clipPath = solution->steps.front().clip;
    bucklePath = solution->steps.front().buckle;
    engine::GameObject* found = ScreenLocator::Find(clipPath);
    if (!found) return false;
    clip = engine::Ref<engine::GameObject>(found);
    overTheLoad = ScreenLocator::OverTheLoad(clipPath, bucklePath);
    return true;
}

// Any other lobby: the hand presses the first clip still free (the straps in their order) and
// pulls it a little way toward the middle of the load, without giving away a buckle.
void TutorialHand::TowardTheLoad() {
    engine::GameObject* car = engine::GameObject::FindWithTag("Car");
    engine::Transform* straps = car ? CarController::Part(car->transform(), CarController::STRAPS_PART) : nullptr;
    if (!straps) return;
    std::vector<const engine::Transform*> buckled;
    // Gathers the clips already sitting in a buckle, so the search below can pass over them.
    if (engine::Transform* buckles = CarController::Part(car->transform(), CarController::BUCKLES_PART))
        for (int i = 0; i < buckles->childCount(); ++i)
            if (auto* buckle = buckles->GetChild(i)->gameObject().GetComponent<BuckleBehavior>())
                if (buckle->Occupied() && buckle->occupyBuckle) buckled.push_back(buckle->occupyBuckle.Get());
    std::optional<glm::vec2> from;
    for (int i = 0; i < straps->childCount() && !from; ++i) {
        engine::Transform& strap = *straps->GetChild(i);
        for (int k = 0; k < strap.childCount(); ++k) {
            engine::GameObject& part = strap.GetChild(k)->gameObject();
            if (!part.CompareTag("Clip") ||
                std::find(buckled.begin(), buckled.end(), &part.transform()) != buckled.end())
                continue;
            // Only the first free clip of a strap is tried; if it has no screen point, `from`
            // stays empty and the outer loop goes on to the next strap.
            from = ScreenLocator::ScreenPoint(part);
            break;
        }
    }
    if (!from) return;
    glm::vec2 load(0);
    int items = 0;
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff"))
        if (auto at = ScreenLocator::ScreenPoint(item->transform().position())) load += *at, ++items;
    // Items without a screen point are not counted, so the average covers visible positions only
    // and is never divided by zero.
    if (!items) return;
    load /= float(items);
    const glm::vec2 toward = load - *from;
    const float length = glm::length(toward);
    // Under a pixel there is no usable direction, and the division below needs a length well away
    // from zero.
    if (length < 1) return;
    // With one pixel per unit, a load 300 pixels away gives a pull of 180 (the 0.6 share), while
    // one 500 away is capped at 260.
    way = {*from, *from + toward * (std::min(length * GESTURE_SHARE, GESTURE_REACH * UnitsToPixels()) / length)};
}

// Screen pixels per reference pixel of the hand's canvas.
float TutorialHand::UnitsToPixels() const {
    engine::RectTransform::Frame frame;
    engine::Transform* parent = transform().parent();
    return parent && engine::RectTransform::Resolve(parent->gameObject(), frame) ? frame.unit.y : 1.0f;
}

void TutorialHand::Rest() {
    // Acts only on the change from showing to resting; clearing the flag also makes the next
    // showing begin at the press.
    if (!showing) return;
    showing = false;
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->anchorMin = rest.anchorMin;
        rect->anchorMax = rest.anchorMax;
        rect->pivot = rest.pivot;
        rect->anchoredPosition = rest.anchoredPosition;
    }
    transform().SetLocalScale(rest.scale);
}

// Puts the fingertip on a screen point; `press` (0..1) squeezes the hand a little as it presses.
void TutorialHand::PointAt(glm::vec2 screen, float press) {
    // Recorded before the checks below, so Fingertip() reports the point even when the hand itself
    // cannot be placed.
    fingertip = screen;
    auto* rect = GetComponent<engine::RectTransform>();
    engine::Transform* parent = transform().parent();
    engine::RectTransform::Frame frame;
    if (!rect || !parent || !engine::RectTransform::Resolve(parent->gameObject(), frame)) return;
    // With both anchors at zero and the pivot on the fingertip, the anchored position is the
    // fingertip's offset from the parent's minimum corner. Dividing by the unit turns pixels into
    // canvas units: 400 pixels at unit 2 become 200.
    rect->anchorMin = rect->anchorMax = glm::vec2(0);
    rect->pivot = FINGERTIP;
    rect->anchoredPosition = (screen - frame.rect.min) / frame.unit;
    // A full press shrinks the hand to 0.88 of its resting size. Starting from the saved scale
    // keeps the squeeze from building up frame after frame.
    const float squeeze = 1 - 0.12f * press;
    transform().SetLocalScale(glm::vec3(rest.scale.x * squeeze, rest.scale.y * squeeze, rest.scale.z));
}

glm::vec2 TutorialHand::Along(const std::vector<glm::vec2>& points, float fraction) {
    return engine::PointAlongPolyline(points, fraction);
}
