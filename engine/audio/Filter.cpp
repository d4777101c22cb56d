/*
 * Filters a signal one sample at a time. Set turns cutoff and quality into coefficients, and
 * Process combines them with the last two inputs and outputs, a history that Set leaves alone.
 * OnePole works with one fixed coefficient and its previous output.
 */
#include "engine/audio/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Filter::Filter(FilterType type, float sampleRate, float cutoff, float quality)
    : kind(type), rate(sampleRate > 0 ? sampleRate : 44100.0f), q(quality) {
    Set(cutoff, quality);
}

void Filter::SetCutoff(float cutoff) { Set(cutoff, q); }

void Filter::Set(float cutoff, float quality) {
    q = std::max(quality, 0.05f);
    // At half the sample rate sin(w0), and with it alpha, would drop to 0, so the cutoff stops
    // just below: 21609 Hz at a rate of 44100.
    const float f = std::clamp(cutoff, 5.0f, rate * 0.49f);
    const float w0 = 2.0f * std::numbers::pi_v<float> * f / rate;
    const float cosw = std::cos(w0);
    const float alpha = std::sin(w0) / (2.0f * q);
    float nb0 = 0, nb1 = 0, nb2 = 0;
    switch (kind) {
        case FilterType::LOW_PASS:
            nb0 = (1 - cosw) / 2;
            nb1 = 1 - cosw;
            nb2 = (1 - cosw) / 2;
            break;
        case FilterType::HIGH_PASS:
            nb0 = (1 + cosw) / 2;
            nb1 = -(1 + cosw);
            nb2 = (1 + cosw) / 2;
            break;
        case FilterType::BAND_PASS:  // constant 0 dB peak gain
            nb0 = alpha;
            nb1 = 0;
            nb2 = -alpha;
            break;
    }
    // Dividing everything by a0 here spares Process that division on each sample.
    const float a0 = 1 + alpha;
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = -2 * cosw / a0;
    a2 = (1 - alpha) / a0;
}

float Filter::Process(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    // The output feeds back into the next two, so a stored NaN would never leave the filter.
    y1 = std::isfinite(y) ? y : 0.0f;
    return y1;
}

OnePole::OnePole(float sampleRate, float cutoff) {
    const float rate = sampleRate > 0 ? sampleRate : 44100.0f;
    k = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * std::max(cutoff, 0.01f) / rate);
}

float OnePole::Process(float x) {
    y += k * (x - y);
    return y;
}

}  // namespace engine
