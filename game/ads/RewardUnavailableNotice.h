#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ads/RewardAdStatus.h"

namespace engine {
class Text;
}

// A short message under the skip button when a rewarded advertisement cannot be shown: "No
// internet connection" or "No video available right now". It shows for a moment and fades out.
// Put it on the skip button; it makes its own label.
class RewardUnavailableNotice : public engine::Component {
public:
    static constexpr float HOLD_SECONDS = 1.6f;
    static constexpr float FADE_SECONDS = 0.6f;

    // The message for a rewarded request's result ("" when the advertisement is on its way).
    static const char* MessageFor(RewardAdStatus status);
    // Shows the message for `status` on the live notice, if there is one and the status needs one.
    static void Report(RewardAdStatus status);

    void Awake() override;
    void Update() override;
    void Show(const char* message);

    engine::Ref<engine::Text> label;

private:
    float shownFor = 0;
};
