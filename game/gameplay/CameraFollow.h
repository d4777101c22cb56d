#pragma once
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// On the main camera: keeps the camera at `offset` from the vehicle, covering the fraction `smooth`
// (clamped to 0..1) of the remaining distance each physics step. Only the position changes.
// When cargo hits the road the camera swings over to it and holds it in view from `holdOffset`
// (lower and further back, so the item sits in the upper middle of the picture, clear of the fail
// card), so the player sees it land; the loss (StopChasing) then leaves the camera where it is.
// The levels are laid out for a 9:16 screen: on a taller one the camera keeps (a little more than)
// that screen's width of view and opens up vertically (more sky and road, the same load from edge
// to edge), so every clip and buckle stays inside the sides as on the 9:16 screen; a wider one
// keeps the vertical field of view.
class CameraFollow : public engine::Component {
public:
    glm::vec3 offset{0};  // scene data
    float smooth = 0;     // scene data
    glm::vec3 holdOffset{1.2f, 4.2f, -12.0f};  // camera from a fallen item (scene data)
    engine::Ref<engine::Transform> thisTransform;
    engine::Ref<engine::GameObject> car;
    engine::Ref<engine::Transform> carTransform;
    glm::vec3 desirePosition{0};

    // With no living vehicle: follow the object tagged "Car" and jump to it. Otherwise nothing.
    virtual void ResetCam();
    // Stop following; the camera stays where it is.
    virtual void StopChasing();
    // Follow `item` from `holdOffset` instead of the vehicle (cargo that fell on the road), easing
    // over at HOLD_SMOOTH.
    // `fromAbove`: the item went over the front (braking) and lies by the cab, where the vehicle
    // hides it from behind: the camera looks down on it from ABOVE_OFFSET at ABOVE_PITCH degrees.
    // `side` (fromAbove only): the side of the vehicle the item is on, seen from behind (+1 right,
    // -1 left). Between the deck and the cab an item lies half or wholly under the vehicle's frame,
    // which hides it from above: the camera then looks at it from out on that side and low
    // (BESIDE_OFFSET, its x toward the item's side), turned to BESIDE_AIM from the item, so the
    // item shows beside or under the frame between the wheels, in the upper middle of the picture,
    // with the deck and the cab beside it.
    virtual void HoldInView(engine::Transform& item, bool fromAbove = false, int side = 0);
    static constexpr glm::vec3 ABOVE_OFFSET{0.8f, 11.0f, -5.5f};
    static constexpr float ABOVE_PITCH = 72;
    static constexpr glm::vec3 BESIDE_OFFSET{8.0f, 3.8f, -3.5f};
    static constexpr glm::vec3 BESIDE_AIM{2.8f, 0.0f, -0.6f};
    // Puts the camera on the held item at once (a replay moves it between physics steps).
    void SnapToHeld();
    // The fallen item being held in view (nullptr when none).
    engine::Transform* Held() const { return held.Get(); }

    static constexpr float HOLD_SMOOTH = 0.2f;
    // The shape the levels are laid out for (width / height).
    static constexpr float LAYOUT_ASPECT = 9.0f / 16.0f;
    // How much wider than the layout's the view is at 9:21 (and taller); in between, in proportion.
    static constexpr float TALL_EXTRA_WIDTH = 0.08f;
    // The vertical field of view (degrees) that shows, at `aspect`, at least the width of view that
    // `layoutDegrees` shows at LAYOUT_ASPECT (TALL_EXTRA_WIDTH more on the tallest screens);
    // `layoutDegrees` itself for LAYOUT_ASPECT and wider.
    static float FitFieldOfView(float layoutDegrees, float aspect);

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // Sets the camera's field of view for the screen's present shape (each frame, before drawing).
    void FitScreen();

private:
    glm::vec3 HoldOffset() const;
    void LookDown(bool down);
    float layoutFieldOfView = 0;  // the camera's own field of view, for LAYOUT_ASPECT
    engine::Ref<engine::Transform> held;
    bool holdFromAbove = false;
    int holdSide = 0;
    std::optional<glm::quat> usualRotation;  // while looking down
};
