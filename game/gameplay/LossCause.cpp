/*
 * Turns the recorded facts of a loss into the text for the player, and supplies the geometry and
 * colour naming that those facts are built from. PhaseAt sorts a time into a part of the drive,
 * GapAbove measures how far the ropes run above an item, and Sentence combines phase, gap and
 * flags into one explanation and one piece of advice. Nothing here keeps state between calls.
 */
#include "game/gameplay/LossCause.h"

#include <algorithm>
#include <cmath>

LossCause::Phase LossCause::PhaseAt(float driveTime, float speedUpTime, float cruiseTime) {
    if (driveTime < speedUpTime) return Phase::SPEED_UP;
    // Both ends of the cruise belong to it: with 2 s of speed-up and 5 s of cruise, 2.0 and 7.0
    // are CRUISE and 7.1 is BRAKING.
    if (driveTime <= speedUpTime + cruiseTime) return Phase::CRUISE;
    return Phase::BRAKING;
}

const char* LossCause::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::SPEED_UP: return "speed-up";
        case Phase::CRUISE: return "cruise";
        case Phase::BRAKING: return "braking";
    }
    return "";
}

std::string LossCause::Sentence() const {
    const std::string it = words.empty() ? std::string("load") : words;
    const std::string The = "The " + it;
    const char* was = plural ? "weren't" : "wasn't";
    const char* itPronoun = plural ? "they" : "it";
    const char* moved = round ? "rolled" : "slid";
    std::string when;
    switch (phase) {
        case Phase::SPEED_UP: when = "as the truck sped up"; break;
        case Phase::CRUISE: when = "as the truck drove along"; break;
        case Phase::BRAKING: when = "when the truck braked"; break;
    }
    std::string what;
    // The order of the cases decides the story. A strap that held outranks the rest, and a strap
    // that ran too high is blamed before the open front. The later gap case therefore only sees
    // gaps of TOO_HIGH or less, and the last one means no rope crossed the item.
    if (held) {
        what = The + (plural ? " were" : " was") + " strapped, but " + itPronoun + " came loose " + when + ".";
    } else if (gap && *gap > TOO_HIGH) {
        what = "The strap passed too high over the " + it + " to hold " + (plural ? "them" : "it") + " - " + itPronoun +
               " " + moved + " off " + when + ".";
    } else if (phase == Phase::BRAKING && openFront) {
        what = "Braking threw the loose " + it + " over the open front.";
    } else if (gap) {
        what = The + " slipped out from under its strap - " + itPronoun + " " + moved + " off " + when + ".";
    } else {
        what = The + " " + was + " under a strap - " + itPronoun + " " + moved + " off " + when + ".";
    }
    std::string advice;
    if (!held && gap && *gap > TOO_HIGH)
        advice = "Try a buckle that pulls the strap down onto " + std::string(plural ? "them." : "it.");
    else if (!allFastened && !held) advice = "Buckle a strap that runs over " + std::string(plural ? "them." : "it.");
    else advice = "Try the straps on other buckles.";
    return what + "\n" + advice;
}

std::optional<float> LossCause::GapAbove(const Box& item, const std::vector<std::vector<glm::vec3>>& ropes,
                                         float radius) {
    std::optional<float> gap;
    for (const auto& rope : ropes) {
        if (rope.size() < 2) continue;
        // One point's z stands for the whole rope, since a rope lies in a plane of constant z.
        const float z = rope.front().z;
        if (z < item.lo.z || z > item.hi.z) continue;
        // The rope's lowest height over the item's span of x: at its bones inside the span and
        // where it enters and leaves the span.
        std::optional<float> lowest;
        auto consider = [&](float y) { lowest = lowest ? std::min(*lowest, y) : y; };
        for (size_t i = 1; i < rope.size(); ++i) {
            glm::vec3 a = rope[i - 1], b = rope[i];
            if (a.x > b.x) std::swap(a, b);
            // Skipping segments wholly outside the span means the clamped x values below stay on
            // the segment, so the height is never extrapolated.
            if (b.x < item.lo.x || a.x > item.hi.x) continue;
            // Height of the segment at x. A vertical segment has no slope to divide by, so its
            // lower end is used.
            auto at = [&](float x) {
                return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : std::min(a.y, b.y);
            };
            // A straight segment is lowest at one end of its clipped part, so two samples are
            // enough. For a span of -0.5 to 0.5, a segment from (-1, 1.0) to (0, 1.4) gives 1.2
            // and 1.4; with radius 0.02 and an item top at 1.0 the gap is 0.18.
            consider(at(std::clamp(a.x, item.lo.x, item.hi.x)));
            consider(at(std::clamp(b.x, item.lo.x, item.hi.x)));
        }
        if (!lowest) continue;
        const float g = *lowest - radius - item.hi.y;
        gap = gap ? std::min(*gap, g) : g;
    }
    return gap;
}

std::string LossCause::ColourName(const glm::vec3& rgb) {
    const float mx = std::max({rgb.r, rgb.g, rgb.b}), mn = std::min({rgb.r, rgb.g, rgb.b});
    const float v = mx, s = mx > 0 ? (mx - mn) / mx : 0;
    // Greyish colours leave here, so the hue below never divides by a zero difference between the
    // channels.
    if (s < 0.2f) return v > 0.8f ? "white" : v < 0.25f ? "black" : "grey";
    float h;
    // Adding 6 before the remainder keeps the hue positive when blue exceeds green.
    if (mx == rgb.r) h = 60 * std::fmod((rgb.g - rgb.b) / (mx - mn) + 6, 6.0f);
    else if (mx == rgb.g) h = 60 * ((rgb.b - rgb.r) / (mx - mn) + 2);
    else h = 60 * ((rgb.r - rgb.g) / (mx - mn) + 4);
    if (h < 15 || h >= 335) return "red";
    // Orange and brown share their hues and differ in strength: (1, 0.5, 0) and (0.6, 0.4, 0.2)
    // both have hue 30, but the second has saturation 0.67 and value 0.6, so it is brown.
    if (h < 45) return s > 0.75f && v > 0.85f ? "orange" : "brown";
    if (h < 65) return "yellow";
    if (h < 160) return "green";
    if (h < 195) return "teal";
    if (h < 250) return "blue";
    if (h < 290) return "purple";
    return "pink";
}
