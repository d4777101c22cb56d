/*
 * Works in place on mono sample buffers, from simple gain and level measurement to the shaping of
 * loops. Normalize builds on Peak and ApplyGain. The two loop functions belong in sequence:
 * MakeSeamlessLoop first joins the end to the start, and RotateLoopToZeroCrossing then relies on
 * that join when it moves the starting point.
 */
#include "engine/audio/Mixing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

void MixInto(std::vector<float>& target, const std::vector<float>& source, size_t offset, float gain) {
    if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); ++i) target[offset + i] += source[i] * gain;
}

void ApplyGain(std::vector<float>& samples, float gain) {
    for (float& v : samples) v *= gain;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    return peak;
}

float Rms(const std::vector<float>& samples, size_t begin, size_t end) {
    end = std::min(end, samples.size());
    if (begin >= end) return 0;
    double sum = 0;
    // Summing in double keeps small squares from being lost against a large running total.
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

void Normalize(std::vector<float>& samples, float peak) {
    const float current = Peak(samples);
    if (current > 0) ApplyGain(samples, peak / current);
}

void ApplyFades(std::vector<float>& samples, size_t fadeInSamples, size_t fadeOutSamples) {
    const size_t n = samples.size();
    fadeInSamples = std::min(fadeInSamples, n);
    fadeOutSamples = std::min(fadeOutSamples, n);
    // The first sample is multiplied by 0 and full level comes just after the fade: 4 samples get
    // 0, 0.25, 0.5 and 0.75. The fade-out mirrors this from the last sample.
    for (size_t i = 0; i < fadeInSamples; ++i) samples[i] *= static_cast<float>(i) / fadeInSamples;
    for (size_t i = 0; i < fadeOutSamples; ++i) samples[n - 1 - i] *= static_cast<float>(i) / fadeOutSamples;
}

void MakeSeamlessLoop(std::vector<float>& samples, size_t loopSamples) {
    // Without a tail to blend, the buffer is only padded with silence to the loop length, or
    // emptied when that length is 0.
    if (loopSamples == 0 || samples.size() <= loopSamples) {
        samples.resize(loopSamples, 0.0f);
        return;
    }
    const size_t fade = std::min(samples.size() - loopSamples, loopSamples);
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / fade;  // 0: all tail, 1: all head
        // Sample 0 becomes samples[loopSamples], the one rendered right after the last kept
        // sample, so the wrap continues the original sound and then eases into the head.
        samples[i] = samples[i] * w + samples[loopSamples + i] * (1.0f - w);
    }
    samples.resize(loopSamples);
}

void RotateLoopToZeroCrossing(std::vector<float>& samples) {
    const size_t n = samples.size();
    if (n < 2) return;
    size_t best = 0;
    // The score adds the level to the step from the previous sample. For sample 0 the previous one
    // is the last, as the buffer is a loop.
    float bestScore = std::fabs(samples[0]) + std::fabs(samples[0] - samples[n - 1]);
    for (size_t i = 1; i < n; ++i) {
        const float score = std::fabs(samples[i]) + std::fabs(samples[i] - samples[i - 1]);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    std::rotate(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(best), samples.end());
}

void RemoveDc(std::vector<float>& samples) {
    if (samples.empty()) return;
    double sum = 0;
    for (float v : samples) sum += v;
    const float mean = static_cast<float>(sum / static_cast<double>(samples.size()));
    for (float& v : samples) v -= mean;
}

void Saturate(std::vector<float>& samples, float drive) {
    if (drive <= 0) return;
    // This scales tanh(drive) back to 1, so full-scale input reaches full scale again before the
    // final factor of 0.999.
    const float norm = 1.0f / std::tanh(drive);
    for (float& v : samples) v = std::clamp(std::tanh(v * drive) * norm, -1.0f, 1.0f) * 0.999f;
}

}  // namespace engine
