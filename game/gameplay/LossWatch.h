#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Ref.h"
#include "game/gameplay/LossCause.h"

namespace engine {
class GameObject;
struct Material;
class MeshRenderer;
}  // namespace engine
class CarController;

// Watches one drive for the player's sake (drawing and wording only; it never touches a body):
// what each item looked like and how far the nearest strap ran above it when the vehicle set off,
// the first item that slides from its place (marked with a pulsing glow from then on, a still
// copy of it keeps the mark), and the first one that touches the road, in which part of the
// drive. From that it tells why the level was lost. The glow always ends on the item the fail
// card names: should another item reach the road before the marked one (it came loose on the same
// step, or later, and fell faster), the mark moves to it there.
class LossWatch {
public:
    // An item counts as come loose once it is this far (world units) from where it rode at the
    // start, measured against the vehicle.
    static constexpr float SLID = 0.35f;

    // The vehicle sets off now: its straps are in place, its cargo is about to ride free.
    void SetOff(CarController& car);
    // Each physics step of the drive.
    void Step();
    // The drive is over or forgotten: the mark stays on what it marked, nothing else is watched.
    void Stop();
    // `item` is the first cargo to touch the road.
    void Touched(engine::GameObject& item);
    // `item` has left the vehicle (the fall detector saw it): it is marked if nothing is yet.
    void Left(engine::GameObject& item);

    bool watching() const { return static_cast<bool>(car); }
    // The item marked: the first to come loose, or the first to touch the road (nullptr when none).
    engine::GameObject* Marked() const { return marked.Get(); }
    // `item` is further forward on the vehicle than it rode at the start (by more than SLID).
    bool WentForward(const engine::GameObject& item) const;
    // `item` went forward and dropped (by more than SLID) below where it rode: over an open front,
    // where the fall detector behind the deck never sees it leave.
    bool FellOverTheFront(const engine::GameObject& item) const;
    // The side of the vehicle `item` is on now, seen from behind: +1 right, -1 left (0 when no
    // drive is watched).
    int SideOf(const engine::GameObject& item) const;
    // What lost the level, once an item has touched the road.
    std::optional<LossCause> Cause() const { return cause; }

    // The mark: a white glow added to the item's colours (any colour reads as lit up), pulsing
    // between a third of it and all of it, a full swing every PULSE_SECONDS.
    static constexpr glm::vec3 MARK_GLOW{0.5f, 0.5f, 0.45f};
    static constexpr float PULSE_SECONDS = 0.6f;

private:
    struct Watched {
        engine::Ref<engine::GameObject> item;
        glm::vec3 onVehicle{0};  // its place relative to the vehicle at the start
        std::string words;
        bool round = false, plural = false;
        std::optional<float> gap;
    };
    void Mark(engine::GameObject& item);
    void Glow();  // the mark's glow at this moment of its pulse
    Watched* Find(const engine::GameObject& item);
    const Watched* Find(const engine::GameObject& item) const;
    // How far a watched item is from where it rode at the start, in the vehicle's frame.
    glm::vec3 Moved(const Watched& w) const;

    engine::Ref<CarController> car;
    std::vector<Watched> items;
    bool openFront = false, allFastened = false;
    engine::Ref<engine::GameObject> marked;
    // Each drawing of the marked item: the glowing copy it is drawn with, and its own material,
    // given back when the mark moves on.
    struct MarkedLook {
        engine::Ref<engine::MeshRenderer> renderer;
        std::shared_ptr<engine::Material> glowing, usual;
    };
    std::vector<MarkedLook> markedLooks;
    float pulse = 0;
    std::optional<LossCause> cause;
};
