#pragma once

namespace engine {

enum class Waveform { SINE, TRIANGLE, SQUARE, SAW };

// A band-limited oscillator for synthesising clips: square and saw edges are smoothed (PolyBLEP), so
// high notes do not alias into hiss. The frequency may change every sample (glides, engine revs).
class Oscillator {
public:
    explicit Oscillator(Waveform waveform, float sampleRate, float startPhase = 0);

    // The next sample in [-1, 1] at `frequency` Hz.
    float Next(float frequency);
    // Phase in cycles, [0, 1).
    double phase() const { return cyclePhase; }
    void SetPulseWidth(float width);  // square duty cycle, (0, 1); 0.5 by default

private:
    Waveform shape;
    float rate;
    double cyclePhase;
    float pulseWidth = 0.5f;
    float triangleState = 0;
};

}  // namespace engine
