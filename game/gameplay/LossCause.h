#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// Why a level was lost, in the terms a player can check on screen: which item touched the road
// first, in which part of the drive, whether a strap had caught it, and how far above it the
// nearest strap ran when the vehicle set off. Pure data and geometry, so the wording and the
// gap are tested without a scene.
struct LossCause {
    // The parts of the drive, as the vehicle's clock tells them.
    enum class Phase { SPEED_UP, CRUISE, BRAKING };
    static Phase PhaseAt(float driveTime, float speedUpTime, float cruiseTime);
    static const char* PhaseName(Phase phase);  // "speed-up", "cruise", "braking"

    std::string item;     // scene name of the first item that touched the road
    std::string words;    // how the player sees it: "yellow drum", "upper brown box"
    bool round = false;   // it rolls rather than slides
    bool plural = false;  // "pipes"
    Phase phase = Phase::SPEED_UP;
    bool held = false;         // it had locked onto a strap
    std::optional<float> gap;  // nearest buckled strap above its top at set-off (none crossed it)
    bool openFront = false;    // the vehicle has nothing ahead of the load
    bool allFastened = false;  // every strap was in a buckle

    // A strap this far or more above an item it did not catch ran too high to hold it.
    static constexpr float TOO_HIGH = 0.05f;

    // The fail card's sentence: what happened, then what to try (never more straps when every
    // strap is in a buckle).
    std::string Sentence() const;

    // A box in world space.
    struct Box {
        glm::vec3 lo{0}, hi{0};
    };
    // How far above the top of `item` the lowest of the ropes runs where it crosses the item's
    // footprint (each rope a polyline of bone centres in a plane of constant z, `radius` thick);
    // none when no rope crosses it. Negative when a rope presses into it.
    static std::optional<float> GapAbove(const Box& item, const std::vector<std::vector<glm::vec3>>& ropes,
                                         float radius);

    // "yellow", "brown", "grey", ... for a drawn colour.
    static std::string ColourName(const glm::vec3& rgb);
};
