#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

// A breakpoint envelope: values at times, joined by straight lines (or exponential curves for the
// segments added with ToExp). Before the first point it holds the first value, after the last the
// last value. Used for loudness, pitch glides and filter sweeps.
class Envelope {
public:
    Envelope() = default;
    Envelope(std::initializer_list<std::pair<float, float>> points);

    // Appends a point reached linearly from the previous one.
    Envelope& To(float time, float value);
    // Appends a point reached along an exponential curve (both values must be > 0; else linear).
    Envelope& ToExp(float time, float value);

    float At(float t) const;
    float Duration() const { return points.empty() ? 0.0f : points.back().time; }

    // Attack to 1, decay to `sustain`, hold it, release to 0.
    static Envelope Adsr(float attack, float decay, float sustain, float hold, float release);
    // Exponential decay from 1 with the given time to fall to half.
    static float Decay(float t, float halfLife);

private:
    struct Point {
        float time;
        float value;
        bool exponential;
    };
    std::vector<Point> points;
};

}  // namespace engine
