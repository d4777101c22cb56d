#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ads/RewardAdStatus.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
class Image;
class Text;
}  // namespace engine

// A short message under the skip button when a rewarded advertisement cannot be shown: "No
// internet connection" or "No video available right now". It shows for a moment and fades out.
// Put it on the skip button: it draws its own pill on a canvas of its own, above the other screen
// controls, and follows the button; it hides with the button.
class RewardUnavailableNotice : public engine::Component {
public:
    static constexpr float HOLD_SECONDS = 1.6f;
    static constexpr float FADE_SECONDS = 0.6f;
    static constexpr int SORTING_ORDER = 800;

    // The message for a rewarded request's result ("" when the advertisement is on its way).
    static const char* MessageFor(RewardAdStatus status);
    // Shows the message for `status` on the live notice, if there is one and the status needs one.
    static void Report(RewardAdStatus status);

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Show(const char* message);

    engine::Ref<engine::Text> label;

private:
    void Place();
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> pill;
    engine::Ref<engine::Image> background;
    float shownFor = 0;
};
