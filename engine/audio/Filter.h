#pragma once

namespace engine {

enum class FilterType { LOW_PASS, HIGH_PASS, BAND_PASS };

// A second-order (biquad) filter after the well-known audio EQ cookbook formulas. The cutoff may be
// moved while filtering (sweeps); the state carries over so a sweep has no clicks.
class Filter {
public:
    Filter(FilterType type, float sampleRate, float cutoff, float q = 0.7071f);

    void SetCutoff(float cutoff);
    void Set(float cutoff, float q);
    float Process(float x);
    void Clear() { x1 = x2 = y1 = y2 = 0; }

private:
    FilterType kind;
    float rate;
    float q;
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// One-pole smoother (first-order low pass): y += k (x - y).
class OnePole {
public:
    OnePole(float sampleRate, float cutoff);
    float Process(float x);

private:
    float k;
    float y = 0;
};

}  // namespace engine
