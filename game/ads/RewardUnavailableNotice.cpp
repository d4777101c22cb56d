/*
 * Builds a message pill in code and shows it when a rewarded request ends with nothing to display.
 * Report turns the status into words and hands them to the live notice; Show resets opacity and
 * clock; LateUpdate fades the pill, keeps it by its button and switches it off at the end. The
 * pill hangs under a root object that is not a child of the button, so OnDisable and OnDestroy
 * have to hide and destroy it explicitly.
 */
#include "game/ads/RewardUnavailableNotice.h"

#include <algorithm>
#include <vector>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

HAUL_COMPONENT(RewardUnavailableNotice) {}

namespace {
constexpr float PILL_ALPHA = 0.88f;
constexpr float GAP = 16;     // reference pixels under the button
constexpr float MARGIN = 32;  // reference pixels either side of the words
}  // namespace

const char* RewardUnavailableNotice::MessageFor(RewardAdStatus status) {
    switch (status) {
        case RewardAdStatus::NoInternet: return "No internet connection";
        case RewardAdStatus::NoVideoNoInterstitialReward: return "No video available right now";
        default: return "";
    }
}

// The log line is written even when the scene holds no notice to show the message.
void RewardUnavailableNotice::Report(RewardAdStatus status) {
    const char* message = MessageFor(status);
    if (!*message) return;
    engine::Log::Info(std::string("Skip: ") + message);
    if (auto* notice = engine::FindObjectOfType<RewardUnavailableNotice>()) notice->Show(message);
}

void RewardUnavailableNotice::Awake() {
    engine::GameObject* r = engine::GameObject::Create("RewardNotice", &gameObject().scene());
    r->layer = gameObject().layer;
    auto* c = r->AddComponent<engine::Canvas>();
    c->sortingOrder = SORTING_ORDER;
    root = engine::Ref<engine::GameObject>(r);
    canvas = engine::Ref<engine::Canvas>(c);

    engine::GameObject* p = engine::GameObject::Create("rewardNotice", &gameObject().scene());
    p->layer = r->layer;
    p->transform().SetParent(&r->transform(), false);
    auto* rt = p->AddComponent<engine::RectTransform>();
    // Anchoring at the canvas origin makes anchoredPosition a plain canvas position. With a pivot
    // x of 1 that position is the pill's right edge, so longer words widen it to the left.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {1, 0};
    rt->sizeDelta = {660, 72};
    pill = engine::Ref<engine::RectTransform>(rt);
    auto* image = p->AddComponent<engine::Image>();
    image->color = {0.05f, 0.07f, 0.12f, PILL_ALPHA};
    image->cornerRadius = 36;
    image->raycastTarget = false;
    background = engine::Ref<engine::Image>(image);

    engine::GameObject* t = engine::GameObject::Create("rewardNoticeLabel", &gameObject().scene());
    t->layer = r->layer;
    t->transform().SetParent(&p->transform(), false);
    auto* trt = t->AddComponent<engine::RectTransform>();
    trt->Stretch();
    auto* text = t->AddComponent<engine::Text>();
    text->fontSize = 36;
    text->bold = true;
    text->wrap = false;
    label = engine::Ref<engine::Text>(text);
    r->SetActive(false);
}

void RewardUnavailableNotice::Place() {
    // Right-aligned under the button, whatever canvas and layout the button has.
    engine::RectTransform::Frame frame;
    if (!pill || !canvas || !engine::RectTransform::Resolve(gameObject(), frame)) return;
    float scale = canvas->scaleFactor();
    if (scale <= 0) return;
    // Dividing by the scale turns the button's frame into reference pixels: at scale 2, a corner
    // at (1000, 200) gives (500, 116).
    pill->anchoredPosition = {frame.rect.max.x / scale, frame.rect.max.y / scale + GAP};
    // As wide as the words, with a margin.
    std::vector<float> widths;
    // Measured at the scaled font size, then divided back: 600 wide at scale 2 gives 300 + 64 =
    // 364.
    label->BreakLines(label->fontSize * scale, 0, &widths);
    if (!widths.empty()) pill->sizeDelta.x = widths.front() / scale + 2 * MARGIN;
}

void RewardUnavailableNotice::Show(const char* message) {
    if (!label || !root) return;
    label->text = message;
    shownFor = 0;
    label->color.a = 1;
    background->color.a = PILL_ALPHA;
    Place();
    root->SetActive(true);
}

void RewardUnavailableNotice::LateUpdate() {
    if (!root || !root->activeSelf()) return;
    // Unscaled time lets the message fade even while game time is stopped.
    shownFor += engine::Time::unscaledDeltaTime;
    // Stays at 1 for the first 1.6 s, then falls evenly: 0.5 at 1.9 s and 0 at 2.2 s.
    float alpha = 1 - std::clamp((shownFor - HOLD_SECONDS) / FADE_SECONDS, 0.0f, 1.0f);
    label->color.a = alpha;
    background->color.a = PILL_ALPHA * alpha;
    Place();
    if (alpha <= 0) root->SetActive(false);
}

void RewardUnavailableNotice::OnDisable() {
    if (root) root->SetActive(false);
}

void RewardUnavailableNotice::OnDestroy() {
    if (root) engine::Object::Destroy(root.Get());
}
