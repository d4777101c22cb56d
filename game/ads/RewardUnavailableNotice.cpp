#include "game/ads/RewardUnavailableNotice.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

HAUL_COMPONENT(RewardUnavailableNotice) {}

const char* RewardUnavailableNotice::MessageFor(RewardAdStatus status) {
    switch (status) {
        case RewardAdStatus::NoInternet: return "No internet connection";
        case RewardAdStatus::NoVideoNoInterstitialReward: return "No video available right now";
        default: return "";
    }
}

void RewardUnavailableNotice::Report(RewardAdStatus status) {
    const char* message = MessageFor(status);
    if (!*message) return;
    engine::Log::Info(std::string("Skip: ") + message);
    if (auto* notice = engine::FindObjectOfType<RewardUnavailableNotice>()) notice->Show(message);
}

void RewardUnavailableNotice::Awake() {
    // Hangs under the right end of its control.
    engine::GameObject* go = engine::GameObject::Create("rewardNotice", &gameObject().scene());
    go->layer = gameObject().layer;
    go->transform().SetParent(&transform(), false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 0};
    rt->sizeDelta = {720, 64};
    rt->anchoredPosition = {0, 14};
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = 38;
    text->bold = true;
    text->alignment = engine::TextAnchor::MIDDLE_RIGHT;
    text->outlineWidth = 3;
    text->outlineColor = {0.05f, 0.07f, 0.12f, 0.85f};
    label = engine::Ref<engine::Text>(text);
    go->SetActive(false);
}

void RewardUnavailableNotice::Show(const char* message) {
    if (!label) return;
    label->text = message;
    label->color = {1, 1, 1, 1};
    label->outlineColor.a = 0.85f;
    label->gameObject().SetActive(true);
    shownFor = 0;
}

void RewardUnavailableNotice::Update() {
    if (!label || !label->gameObject().activeSelf()) return;
    shownFor += engine::Time::unscaledDeltaTime;
    float alpha = 1 - std::clamp((shownFor - HOLD_SECONDS) / FADE_SECONDS, 0.0f, 1.0f);
    label->color.a = alpha;
    label->outlineColor.a = 0.85f * alpha;
    if (alpha <= 0) label->gameObject().SetActive(false);
}
