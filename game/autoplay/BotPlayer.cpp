/*
 * Plays the game by itself: at the start of each frame it compares the level's state and number
 * with the last ones seen, and on a change queues the pointer gestures that state calls for. A
 * level that is ready gets clip drags and a press on the start button; a won or lost one gets the
 * continue or retry button. The drags come from the level's stored solution or from a plan made
 * out of object positions, depending on the mode. Gesture targets are functions, not fixed points,
 * so a position can be looked up after the gesture was queued.
 */
#include "game/autoplay/BotPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/ads/SandboxAdView.h"
#include "game/autoplay/LevelSolution.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"

namespace {

PointerGestures::Target Named(std::string path) {
    return [path] { return ScreenLocator::ScreenPoint(path); };
}

PointerGestures::Target FirstClip() {
    return []() -> std::optional<glm::vec2> {
        for (engine::GameObject* clip : engine::GameObject::FindGameObjectsWithTag("Clip"))
            if (auto p = ScreenLocator::ScreenPoint(*clip)) return p;
        return std::nullopt;
    };
}

}  // namespace

// Greedy plan: straps choose in order of anchor height, highest first, and each takes the free
// buckle across the car whose snap point is nearest in height. With an anchor at height 2 and free
// buckles across at 1.5 and 3, the one at 1.5 wins (0.5 against 1). Without a car there is no
// middle to tell the sides apart, so the plan is empty.
std::vector<BotPlayer::Step> BotPlayer::NaivePlan() {
    engine::GameObject* car = engine::GameObject::FindWithTag("Car");
    if (!car) return {};
    const float middle = car->transform().position().x;
    struct Strap {
        std::string clip;
        glm::vec3 anchor;
    };
    std::vector<Strap> straps;
    for (engine::GameObject* clip : engine::GameObject::FindGameObjectsWithTag("Clip")) {
        auto* props = clip->GetComponent<ClipProperties>();
        engine::Transform* strap = clip->transform().parent();
        if (!props || !props->anchor || !strap) continue;
        straps.push_back({strap->gameObject().name + "/" + clip->name, props->anchor->transform().position()});
    }
    // The top anchor first; level anchors in the order the level lists them.
    std::stable_sort(straps.begin(), straps.end(),
                     [](const Strap& a, const Strap& b) { return a.anchor.y > b.anchor.y; });
    struct Buckle {
        std::string name;
        glm::vec3 snap;
        bool taken;
    };
    std::vector<Buckle> buckles;
    for (BuckleBehavior* b : engine::FindObjectsOfType<BuckleBehavior>()) {
        const engine::Transform& t = b->transform();
        buckles.push_back({b->gameObject().name, t.position() + t.right(), b->Occupied()});
    }
    std::vector<Step> plan;
    for (const Strap& strap : straps) {
        const bool anchorLeft = strap.anchor.x < middle;
        Buckle* nearest = nullptr;
        for (Buckle& b : buckles) {
            // Skips buckles on the anchor's own side. With the middle at 0 and an anchor at -1, a
            // snap point at -2 is passed over and one at 2 is considered; a point exactly on the
            // middle counts as right.
            if (b.taken || (b.snap.x < middle) == anchorLeft) continue;
            // The strict comparison leaves a tie with the buckle found first.
            if (!nearest || std::fabs(b.snap.y - strap.anchor.y) < std::fabs(nearest->snap.y - strap.anchor.y))
                nearest = &b;
        }
        if (!nearest) continue;  // nothing free across: this strap is left where it hangs
        nearest->taken = true;
        plan.push_back({strap.clip, nearest->name});
    }
    return plan;
}

BotPlayer::BotPlayer(Mode m) : mode(m) {
    engine::Engine::Get().AddSystem(this);
    // Like a player, the bot waits while a full-screen advertisement covers the game.
    gestures.holdWhile = [this] { return AdCoversTheGame(); };
}
BotPlayer::~BotPlayer() { engine::Engine::Get().RemoveSystem(this); }

void BotPlayer::OnEngineReset() {
    gestures.Clear();
    lastState = -1;
    lastLevel = -1;
    controller = nullptr;
    adView = nullptr;
}

namespace {
// What `kept` holds while that is still in play (not being destroyed, enabled, its object active);
// otherwise the first such component of its class, looked for now and kept from then on.
template <class T>
T* InPlay(engine::Ref<T>& kept) {
    // A failed search stores null, so the next call searches again.
    T* c = kept.Get();
    if (!c || c->IsDestroying() || !c->enabled() || c->gameObject().IsDestroying() ||
        !c->gameObject().activeInHierarchy()) {
        c = engine::FindObjectOfType<T>();
        kept = c;
    }
    return c;
}
}  // namespace

bool BotPlayer::AdCoversTheGame() {
    SandboxAdView* ads = InPlay(adView);
    return ads && ads->OverlayShown();
}

GameController* BotPlayer::Controller() { return InPlay(controller); }

void BotPlayer::PlanStrapping(int level) {
    gestures.Pause(0.4f);
    bool strapped = false;
    std::vector<Step> steps;
    if (mode == Mode::STRAP) {
        std::string error;
        auto solution = LevelSolution::ForScene(GameController::SceneOfLevel(level), error);
        if (!solution) engine::Log::Warning("Bot: level " + std::to_string(level) + " has no solution to follow (" + error + ")");
        if (solution)
            for (auto& step : solution->steps) steps.push_back({step.clip, step.buckle});
    }
    if (mode == Mode::NAIVE) steps = NaivePlan();
    for (auto& step : steps) {
        // The drop target captures its own copy of the name, since the steps are gone once this
        // method returns.
        std::string buckle = step.buckle;
        gestures.Drag(
            Named(step.clip), [buckle] { return ScreenLocator::DropScreenPoint(buckle); }, dragSeconds,
            step.clip + " to " + step.buckle, ScreenLocator::OverTheLoad(step.clip, step.buckle));
        gestures.Pause(0.3f);
        strapped = true;
    }
    // Let the ropes settle on the load before the start (a player takes as long to reach the button).
    if (strapped) gestures.Pause(1.0f);
    // Reached in any other mode too, and when the solution is missing or the plan came out empty.
    if (!strapped) {
        // Grab a clip and let it go where it lies: that arms the level without strapping anything.
        gestures.Press(FirstClip(), "a clip");
        gestures.Pause(0.3f);
    }
    gestures.Press(Named(START_BUTTON), START_BUTTON);
}

void BotPlayer::OnFrameStart() {
    GameController* gc = Controller();
    if (!gc) return;
    int state = static_cast<int>(gc->State());
    int level = gc->GetCurrentLevel();
    // Without this check the queue would be cleared and refilled every frame.
    if (state == lastState && level == lastLevel) return;
    lastState = state;
    lastLevel = level;
    switch (gc->State()) {
        case LevelState::Ready:
            gestures.Clear();
            PlanStrapping(level);
            break;
        case LevelState::Won:
            gestures.Clear();
            gestures.Pause(1.5f);
            gestures.Press(Named(CONTINUE_BUTTON), CONTINUE_BUTTON);
            break;
        case LevelState::Lost:
            gestures.Clear();
            gestures.Pause(1.5f);
            gestures.Press(Named(RETRY_BUTTON), RETRY_BUTTON);
            break;
        case LevelState::Loading:
            gestures.Clear();
            break;
        // The queue must survive these states: grabbing the first clip arms the level while later
        // drags and the start press are still waiting.
        case LevelState::Armed:
        case LevelState::Driving:
            break;
    }
}
