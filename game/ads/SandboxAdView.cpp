/*
 * Draws the state of the sandbox ad network as a full-screen card and a banner strip. Both are
 * built once in Awake; after that LateUpdate reads the active network, fills in texts, colours and
 * progress, and switches the two canvases on or off. The buttons work in the other direction: they
 * call Click or Close on the network, and a later LateUpdate shows the outcome. Audio is suspended
 * for as long as the overlay is up.
 */
#include "game/ads/SandboxAdView.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/mediation/SandboxAdNetwork.h"

HAUL_COMPONENT(SandboxAdView) {}

namespace {
using engine::GameObject;

constexpr glm::vec4 INK{0.07f, 0.09f, 0.14f, 1};
constexpr glm::vec4 CARD{0.96f, 0.97f, 0.99f, 1};
constexpr glm::vec4 ACCENT{1.0f, 0.54f, 0.24f, 1};
constexpr glm::vec4 BLUE{0.24f, 0.48f, 1.0f, 1};
constexpr glm::vec4 GREEN{0.20f, 0.72f, 0.40f, 1};
constexpr glm::vec4 WHITE{1, 1, 1, 1};

// Build fills these fields by position, so their order matters: anchors, pivot, size, position. Y
// runs downwards, with anchor y 0 at the top edge and 1 at the bottom. Anchors {0, 0} and {1, 1}
// with size {0, 0} cover the parent.
struct Box {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, size{100, 100}, position{0};
};

GameObject* Rect(const std::string& name, GameObject& parent, const Box& b) {
    GameObject* go = GameObject::Create(name, &parent.scene());
    go->layer = parent.layer;
    go->transform().SetParent(&parent.transform(), false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = b.anchorMin;
    rt->anchorMax = b.anchorMax;
    rt->pivot = b.pivot;
    rt->sizeDelta = b.size;
    rt->anchoredPosition = b.position;
    return go;
}

// `blocks` decides whether the image takes pointer input. It is off by default, so decoration such
// as a button's icon does not catch presses meant for the button.
engine::Image* Fill(GameObject* go, glm::vec4 color, float corner = 0, bool blocks = false) {
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    image->cornerRadius = corner;
    image->raycastTarget = blocks;
    return image;
}

engine::Text* Label(GameObject* go, const std::string& text, float size, glm::vec4 color, bool bold) {
    auto* label = go->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    return label;
}

GameObject* Canvas(const std::string& name, GameObject& parent, int order) {
    GameObject* go = GameObject::Create(name, &parent.scene());
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<engine::Canvas>()->sortingOrder = order;
    return go;
}
}  // namespace

void SandboxAdView::Awake() { Build(); }

void SandboxAdView::Build() {
    GameObject& root = gameObject();

    // ---- The full-screen advertisement ----
    GameObject* ov = Canvas("AdOverlay", root, OVERLAY_SORTING_ORDER);
    overlay = engine::Ref<GameObject>(ov);
    GameObject* backdrop = Rect("adBackdrop", *ov, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Blocks pointer input over the whole canvas, so a tap beside the card does not reach the
    // game's controls underneath.
    Fill(backdrop, {0.04f, 0.06f, 0.10f, 0.94f}, 0, true);

    GameObject* card = Rect("adCard", *backdrop, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1380}, {0, 20}});
    auto* cardImage = Fill(card, CARD, 44);
    cardImage->shadowColor = {0, 0, 0, 0.45f};
    cardImage->shadowOffset = {0, 16};
    cardImage->shadowBlur = 30;

    GameObject* tag = Rect("adTestTag", *card, {{0, 0}, {0, 0}, {0, 0}, {250, 76}, {48, 48}});
    Fill(tag, ACCENT, 38);
    Label(Rect("adTestTagLabel", *tag, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), "TEST AD", 40, WHITE, true);

    GameObject* network = Rect("adNetwork", *card, {{1, 0}, {1, 0}, {1, 0}, {420, 76}, {-48, 48}});
    Label(network, "Sandbox ad network", 34, {0.38f, 0.42f, 0.5f, 1}, false)->alignment = engine::TextAnchor::MIDDLE_RIGHT;

    title = engine::Ref<engine::Text>(
        Label(Rect("adTitle", *card, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {820, 90}, {0, 160}}), "", 60, INK, true));

    GameObject* artBox = Rect("adArt", *card, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {800, 560}, {0, 270}});
    art = engine::Ref<engine::Image>(Fill(artBox, BLUE, 32));
    GameObject* icon = Rect("adArtIcon", *artBox, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 240}, {0, -40}});
    auto* iconImage = Fill(icon, WHITE);
    iconImage->sprite = engine::Texture::Load("ui/icons/video.png");
    iconImage->preserveAspect = true;
    Label(Rect("adArtCaption", *artBox, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {760, 110}, {0, -30}}),
          "Haulstrap - tie it down, drive it home", 40, WHITE, true);

    placement = engine::Ref<engine::Text>(Label(Rect("adPlacement", *card, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {820, 60}, {0, 860}}),
                                                "", 36, {0.38f, 0.42f, 0.5f, 1}, false));
    countdown = engine::Ref<engine::Text>(
        Label(Rect("adCountdown", *card, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {820, 100}, {0, 940}}), "", 64, INK, true));

    GameObject* track = Rect("adProgress", *card, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {800, 22}, {0, 1060}});
    Fill(track, {0.85f, 0.87f, 0.91f, 1}, 11);
    // Pinned to the track's left edge with its pivot there and no width yet, so LateUpdate can
    // grow it to the right by setting sizeDelta.x alone.
    GameObject* fill = Rect("adProgressFill", *track, {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
    Fill(fill, ACCENT, 11);
    progressFill = engine::Ref<engine::RectTransform>(fill->GetComponent<engine::RectTransform>());

    GameObject* learn = Rect("adClickButton", *card, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {560, 130}, {0, -60}});
    Fill(learn, GREEN, 65, true);
    // The network is looked up at the moment of the press and not captured, so a press with no
    // active network does nothing.
    learn->AddComponent<engine::Button>()->AddListener([] {
        if (auto network = sdk::SandboxAdNetwork::Active()) network->Click();
    });
    Label(Rect("adClickLabel", *learn, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), "LEARN MORE", 48, WHITE, true);

    // Belongs to the backdrop, not the card, which puts it in the corner of the screen. LateUpdate
    // shows it while the network allows closing.
    GameObject* close = Rect("adCloseButton", *backdrop, {{1, 0}, {1, 0}, {1, 0}, {120, 120}, {-36, 40}});
    Fill(close, {1, 1, 1, 0.92f}, 60, true);
    close->AddComponent<engine::Button>()->AddListener([] {
        if (auto network = sdk::SandboxAdNetwork::Active()) network->Close();
    });
    auto* cross = Fill(Rect("adCloseIcon", *close, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {64, 64}, {0, 0}}), INK);
    cross->sprite = engine::Texture::Load("ui/icons/close.png");
    cross->preserveAspect = true;
    closeButton = engine::Ref<GameObject>(close);
    ov->SetActive(false);

    // ---- The banner: a 320 x 50 strip at the bottom centre ----
    GameObject* bn = Canvas("AdBanner", root, BANNER_SORTING_ORDER);
    banner = engine::Ref<GameObject>(bn);
    // 768 by 120 reference pixels is the 320 by 50 format enlarged 2.4 times.
    GameObject* strip = Rect("adBannerStrip", *bn, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {768, 120}, {0, 0}});
    bannerStrip = engine::Ref<engine::Image>(Fill(strip, {0, 0, 0, 1}, 0, true));
    GameObject* bannerTag = Rect("adBannerTag", *strip, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {96, 52}, {20, 0}});
    Fill(bannerTag, ACCENT, 10);
    Label(Rect("adBannerTagLabel", *bannerTag, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), "AD", 32, WHITE, true);
    // The text spans the strip less 160 and is moved 50 to the right: on 768 pixels it runs from
    // 130 to 738, clear of the tag, which ends at 116.
    auto* bannerText = Label(Rect("adBannerText", *strip, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-160, 0}, {50, 0}}),
                             "Test banner - sandbox ad network", 36, WHITE, false);
    bannerText->alignment = engine::TextAnchor::MIDDLE_LEFT;
    bn->SetActive(false);
}

// Both queries answer false while their canvas has not been built.
bool SandboxAdView::OverlayShown() const { return overlay && overlay->activeSelf(); }
bool SandboxAdView::BannerShown() const { return banner && banner->activeSelf(); }

// Can be called every frame, because the overlay and the audio are each touched only when their
// state has to change.
void SandboxAdView::ShowOverlay(bool show) {
    if (overlay && overlay->activeSelf() != show) {
        // A finger or button held down when the advertisement comes up is cancelled, as the phone
        // does when another screen takes over: the game sees it let go where it was.
        if (show && engine::Input::GetMouseButton(0)) {
            glm::vec2 at = engine::Input::mousePosition();
            engine::Input::InjectPointer(engine::PointerAction::UP, at.x, at.y);
        }
        overlay->SetActive(show);
    }
    // The audio has a flag of its own, so one suspension is matched by one release and OnDestroy
    // can tell whether a release is still owed.
    if (show != suspendedAudio) {
        suspendedAudio = show;
        engine::AudioSystem::Get().SetSuspended(show);
    }
}

void SandboxAdView::LateUpdate() {
    auto network = sdk::SandboxAdNetwork::Active();
    // Null when there is no network or nothing is showing. The pointer refers to the network's own
    // data and is used within this call only.
    const auto* shown = network && network->Showing() ? &*network->Showing() : nullptr;
    ShowOverlay(shown != nullptr);
    if (shown) {
        // Any format but the plain interstitial counts as rewarded, so a rewarded interstitial
        // gets the reward wording as well.
        bool rewarded = shown->format != sdk::AdFormat::INTERSTITIAL;
        title->text = rewarded ? "Rewarded video" : "Interstitial";
        art->color = rewarded ? glm::vec4{0.55f, 0.32f, 0.95f, 1} : BLUE;
        placement->text = "Placement: " + shown->placement;
        double left = std::max(0.0, shown->duration - shown->elapsed);
        // Rounds up, so 2.4 s left reads 3 and the count reaches 0 only at the end. Taking off
        // 1e-6 absorbs rounding residue, which could otherwise turn an exact 3 into 4.
        int seconds = static_cast<int>(std::ceil(left - 1e-6));
        // A rewarded advertisement counts down its whole length. An interstitial counts first to
        // the moment it may be closed, then to its end: with 15 s in all and closing after 5 s,
        // 3.2 s in reads "Close in 2", and 6.5 s in, once closable, reads "Ends in 9".
        if (rewarded)
            countdown->text = seconds > 0 ? "Reward in " + std::to_string(seconds) : "Reward earned!";
        else if (!network->CanClose())
            countdown->text = "Close in " + std::to_string(static_cast<int>(std::ceil(shown->closableAfter - shown->elapsed - 1e-6)));
        else
            countdown->text = seconds > 0 ? "Ends in " + std::to_string(seconds) : "Ad finished";
        // A zero duration gives a full bar instead of a division by zero, and the minimum stops
        // the bar at the track's 800 pixels. After 6 of 15 s the progress is 0.4 and the fill 320
        // wide.
        float progress = shown->duration > 0 ? static_cast<float>(std::min(1.0, shown->elapsed / shown->duration)) : 1.0f;
        progressFill->sizeDelta.x = 800 * progress;
        if (closeButton->activeSelf() != network->CanClose()) closeButton->SetActive(network->CanClose());
    }

    bool bannerVisible = false;
    if (network)
        for (const auto& view : network->Views())
            if (view.format == sdk::AdFormat::BANNER) {
                // The search goes on after a match, so with several banner views the strip takes
                // the last one's background.
                bannerVisible = true;
                bannerStrip->color = {view.background.r, view.background.g, view.background.b, view.background.a};
            }
    if (banner && banner->activeSelf() != bannerVisible) banner->SetActive(bannerVisible);
}

// The suspension belongs to the audio system and would outlast this view, leaving the game silent
// if the view were destroyed during an advertisement. Clearing the flag keeps a repeated call from
// lifting it twice.
void SandboxAdView::OnDestroy() {
    if (suspendedAudio) engine::AudioSystem::Get().SetSuspended(false);
    suspendedAudio = false;
}
