#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class Image;
class Text;
class RectTransform;
}  // namespace engine
namespace sdk {
class SandboxAdNetwork;
}

// Draws what the desktop sandbox ad network shows: a full-screen test advertisement above
// everything else (label, countdown, progress, a "learn more" button and a close control once it
// may be used) and the banner strip at the bottom centre. While the full-screen advertisement is
// up, its backdrop takes every press (nothing reaches the game's controls or the 3D view), a press
// held when it comes up is let go, and the game's sound is suspended. Does nothing when another mediation SDK is installed.
//
// Control names (for scripts): "adCloseButton", "adClickButton".
class SandboxAdView : public engine::Component {
public:
    static constexpr int OVERLAY_SORTING_ORDER = 1000;
    static constexpr int BANNER_SORTING_ORDER = 900;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool OverlayShown() const;
    bool BannerShown() const;

private:
    void Build();
    void ShowOverlay(bool show);

    engine::Ref<engine::GameObject> overlay;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> placement;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::RectTransform> progressFill;
    engine::Ref<engine::Image> art;
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Image> bannerStrip;
    bool suspendedAudio = false;
};
