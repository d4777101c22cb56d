#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// Operations on mono sample buffers used while synthesising clips.

// Adds `source` × gain into `target` starting at sample `offset`, growing `target` when needed.
void MixInto(std::vector<float>& target, const std::vector<float>& source, std::size_t offset = 0, float gain = 1.0f);
void ApplyGain(std::vector<float>& samples, float gain);
// Largest absolute sample.
float Peak(const std::vector<float>& samples);
// Root mean square of samples [begin, end) (end clamped to the size).
float Rms(const std::vector<float>& samples, std::size_t begin = 0, std::size_t end = static_cast<std::size_t>(-1));
// Scales so that the peak becomes `peak` (silence stays silence).
void Normalize(std::vector<float>& samples, float peak);
// Linear fades at both ends, so a one-shot clip starts and stops without a click.
void ApplyFades(std::vector<float>& samples, std::size_t fadeInSamples, std::size_t fadeOutSamples);
// Turns a rendering of `loopSamples + crossfade` samples into a seamless loop of `loopSamples`: the tail
// beyond the loop is blended into the head, so the sample after the last is the first one again.
void MakeSeamlessLoop(std::vector<float>& samples, std::size_t loopSamples);
// Rotates a seamless loop so that it begins at its quietest zero crossing: the first play then starts
// without a step, and the loop stays seamless.
void RotateLoopToZeroCrossing(std::vector<float>& samples);
// Removes a constant offset (DC), which would otherwise click when the sound starts and stops.
void RemoveDc(std::vector<float>& samples);
// Soft saturation (tanh) with the given drive: [-1, 1] maps onto itself with rounded peaks; anything
// beyond is held inside (-1, 1).
void Saturate(std::vector<float>& samples, float drive);

}  // namespace engine
