/*
 * Generates one sample per call from a phase counted in cycles. Next derives the phase step from
 * the frequency, shapes the current phase into a sample and then advances it, so a frequency
 * change bends the pitch without a jump in phase. PolyBlep rounds the edges of the saw and of the
 * square, and the triangle is summed up from that square.
 */
#include "engine/audio/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Polynomial band-limited step: the correction near a discontinuity at phase 0.
double PolyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    // Just after the edge the correction runs from -1 to 0, just before it from 0 to 1. A saw
    // falling from 1 to -1 thus meets at 0 from both sides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}
}  // namespace

Oscillator::Oscillator(Waveform waveform, float sampleRate, float startPhase)
    : shape(waveform), rate(sampleRate > 0 ? sampleRate : 44100.0f), cyclePhase(startPhase - std::floor(startPhase)) {}

void Oscillator::SetPulseWidth(float width) { pulseWidth = std::clamp(width, 0.01f, 0.99f); }

float Oscillator::Next(float frequency) {
    // With at most half a cycle per sample, a single subtraction is enough to wrap the phase
    // below.
    const double dt = std::clamp(static_cast<double>(frequency) / rate, 0.0, 0.5);
    const double t = cyclePhase;
    double out = 0;
    switch (shape) {
        case Waveform::SINE:
            out = std::sin(2.0 * std::numbers::pi * t);
            break;
        case Waveform::SAW:
            out = 2.0 * t - 1.0 - PolyBlep(t, dt);
            break;
        case Waveform::SQUARE:
        case Waveform::TRIANGLE: {
            double sq = t < pulseWidth ? 1.0 : -1.0;
            sq += PolyBlep(t, dt);
            // Moves the falling edge to phase 0, where PolyBlep expects it: with width 0.5, phase
            // 0.5 becomes 0.
            double shifted = t - pulseWidth;
            if (shifted < 0) shifted += 1.0;
            sq -= PolyBlep(shifted, dt);
            if (shape == Waveform::SQUARE) {
                out = sq;
            } else {
                // Leaky integration of the band-limited square gives a band-limited triangle.
                triangleState = static_cast<float>(dt * 4.0 * sq + (1.0 - dt * 0.05) * triangleState);
                // At width 0.5 the half cycle spent high adds about 0.5 * 4 = 2, the full swing
                // from -1 to 1. Only the output is clamped; the leak draws the stored sum towards
                // the centre.
                out = std::clamp(triangleState, -1.0f, 1.0f);
            }
            break;
        }
    }
    cyclePhase += dt;
    if (cyclePhase >= 1.0) cyclePhase -= 1.0;
    return static_cast<float>(out);
}

}  // namespace engine
