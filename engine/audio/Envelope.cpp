/*
 * Builds a curve from time and value points and samples it. Points enter through To, which keeps
 * the times from going backwards, so At can stop at the first point not before t.
 */
#include "engine/audio/Envelope.h"

#include <algorithm>
#include <cmath>

namespace engine {

Envelope::Envelope(std::initializer_list<std::pair<float, float>> list) {
    for (auto& [t, v] : list) To(t, v);
}

Envelope& Envelope::To(float time, float value) {
    // A time earlier than the last point is raised to it, so To(2, 1) followed by To(1, 0) makes a
    // jump at 2.
    if (!points.empty()) time = std::max(time, points.back().time);
    points.push_back({time, value, false});
    return *this;
}

Envelope& Envelope::ToExp(float time, float value) {
    To(time, value);
    // The curve multiplies by a ratio of the two values, so a segment touching 0 stays linear.
    if (points.size() > 1 && value > 0 && points[points.size() - 2].value > 0) points.back().exponential = true;
    return *this;
}

float Envelope::At(float t) const {
    if (points.empty()) return 0;
    if (t <= points.front().time) return points.front().value;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point& b = points[i];
        if (t > b.time) continue;
        const Point& a = points[i - 1];
        const float span = b.time - a.time;
        const float u = span > 0 ? (t - a.time) / span : 1.0f;
        // Halfway from 100 to 400 this gives 100 * 4^0.5 = 200, where a line gives 250.
        if (b.exponential) return a.value * std::pow(b.value / a.value, u);
        return a.value + (b.value - a.value) * u;
    }
    return points.back().value;
}

Envelope Envelope::Adsr(float attack, float decay, float sustain, float hold, float release) {
    Envelope e;
    e.To(0, 0).To(attack, 1).To(attack + decay, sustain).To(attack + decay + hold, sustain);
    e.To(attack + decay + hold + release, 0);
    return e;
}

float Envelope::Decay(float t, float halfLife) {
    if (t < 0) return 1;
    if (halfLife <= 0) return 0;
    return std::exp2(-t / halfLife);
}

}  // namespace engine
