#include "game/presentation/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Envelope.h"
#include "engine/audio/Filter.h"
#include "engine/audio/Mixing.h"
#include "engine/audio/Noise.h"
#include "engine/audio/Oscillator.h"

using engine::Envelope;
using engine::Filter;
using engine::FilterType;
using engine::Noise;
using engine::Oscillator;
using engine::Waveform;

namespace {

constexpr float SR = static_cast<float>(SoundBank::SAMPLE_RATE);
constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Rounds to the nearest sample, so a product that lands just under a whole number does not lose
// one. `seconds` must not be negative, as the result is unsigned.
size_t Samples(float seconds) { return static_cast<size_t>(std::lround(seconds * SR)); }

// The engine voice: one pressure pulse per cylinder firing, every other pulse a little stronger
// (a four-stroke's uneven beat), exhaust hiss riding on each pulse, through a low pass whose cutoff
// follows the revs. `firing` is the firing rate in Hz over time; `loud` the loudness over time.
struct EngineVoice {
    // Both functions are called once per sample with the time in seconds, which is negative during
    // the preroll.
    std::function<float(float)> firing;
    std::function<float(float)> loud;
    float brightness = 6.0f;  // low-pass cutoff in multiples of the firing rate
    // Weight of the exhaust noise against the pulse; Render multiplies it by a further 3.
    float hiss = 0.25f;
    float rumble = 0.3f;      // low body resonance mixed in
    uint32_t seed = 1;

    // Renders `seconds` after skipping `preroll` seconds (so filters have settled).
    std::vector<float> Render(float seconds, float preroll = 0) const {
        std::vector<float> out;
        out.reserve(Samples(seconds));
        Noise noise(seed);
        Filter tone(FilterType::LOW_PASS, SR, 400, 0.9f);
        Filter body(FilterType::BAND_PASS, SR, 90, 1.5f);
        Filter hissBand(FilterType::BAND_PASS, SR, 1800, 0.8f);
        Filter dcBlock(FilterType::HIGH_PASS, SR, 25, 0.7071f);
        double phase = 0;  // in firings
        const size_t skip = Samples(preroll);
        const size_t total = skip + Samples(seconds);
        for (size_t i = 0; i < total; ++i) {
            // Time starts at -preroll, so the first sample kept falls at t = 0.
            const float t = static_cast<float>(i) / SR - preroll;
            // The floor of 1 Hz keeps the phase moving forward even if the curve gives zero or
            // less.
            const float f = std::max(firing(t), 1.0f);
            // Summing the rate keeps the pulses continuous while the revs change; each whole
            // number passed is one firing.
            phase += f / SR;
            const double frac = phase - std::floor(phase);
            const bool strong = static_cast<long long>(std::floor(phase)) % 2 == 0;
            // The decay averages about 1/7 over a firing, so taking off 0.1428 centres the pulse
            // near zero: it jumps to about 0.857 and sinks to about -0.142 when strong.
            const float pulse = static_cast<float>(std::exp(-frac * 7.0) - 0.1428) * (strong ? 1.0f : 0.78f);
            const float exhaust = hissBand.Process(noise.White()) * static_cast<float>(std::exp(-frac * 4.0));
            // The cutoff is refreshed every 32 samples, the first included, so the 400 given above
            // is replaced before any sound passes. At 28 firings a second and brightness 6 it is
            // 168 Hz.
            if ((i & 31) == 0) tone.SetCutoff(std::min(f * brightness, 5000.0f));
            float v = tone.Process(pulse + hiss * exhaust * 3.0f);
            v += rumble * body.Process(pulse);
            v = dcBlock.Process(v) * loud(t);
            // Skipped samples still run through the filters and the phase; only their output is
            // dropped.
            if (i >= skip) out.push_back(v);
        }
        return out;
    }
};

// One bell-like note: a few harmonics with their own decays.
void AddNote(std::vector<float>& out, float start, float freq, float length, float amp, float halfLife) {
    const size_t begin = Samples(start);
    const size_t n = Samples(length);
    // The buffer grows when needed and is never cut, so notes may overlap and be added in any
    // order.
    if (out.size() < begin + n) out.resize(begin + n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SR;
        const float attack = std::min(t / 0.006f, 1.0f);
        // Falls to zero over the last 40 ms, so a note whose decay is still audible ends without a
        // step.
        const float release = std::min((length - t) / 0.04f, 1.0f);
        const float env = attack * release * Envelope::Decay(t, halfLife);
        float v = std::sin(TAU * freq * t);
        // The higher partials get shorter decays, so the note starts bright and mellows as it
        // rings.
        v += 0.35f * std::sin(TAU * 2 * freq * t) * Envelope::Decay(t, halfLife * 0.6f);
        v += 0.12f * std::sin(TAU * 3 * freq * t) * Envelope::Decay(t, halfLife * 0.4f);
        // 4.01 is slightly off the true fourth harmonic: for 1046.5 Hz it gives about 4196 instead
        // of 4186 Hz.
        v += 0.06f * std::sin(TAU * 4.01f * freq * t) * Envelope::Decay(t, halfLife * 0.25f);
        out[begin + i] += amp * env * v;
    }
}

// A metallic strike: a noise transient plus inharmonic partials ringing out quickly.
void AddStrike(std::vector<float>& out, float start, float amp, float pitch, uint32_t seed) {
    // Each row holds a frequency in Hz, a weight and a decay time in seconds. `pitch` scales the
    // frequencies alone: at 0.92 the 2350 Hz partial sounds at 2162 Hz.
    static constexpr float PARTIALS[][3] = {
        {2350, 1.0f, 0.040f}, {3720, 0.7f, 0.030f}, {5110, 0.5f, 0.022f}, {6870, 0.35f, 0.015f}, {1180, 0.4f, 0.018f}};
    const size_t begin = Samples(start);
    const size_t n = Samples(0.16f);
    if (out.size() < begin + n) out.resize(begin + n, 0.0f);
    Noise noise(seed);
    Filter high(FilterType::HIGH_PASS, SR, 2500, 0.7f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SR;
        float v = 0.9f * high.Process(noise.White()) * Envelope::Decay(t, 0.0025f);
        for (auto& p : PARTIALS) v += p[1] * 0.35f * std::sin(TAU * p[0] * pitch * t) * Envelope::Decay(t, p[2]);
        // The noise need not start at zero, so a ramp of 0.4 ms takes the step out of the onset.
        v *= std::min(t / 0.0004f, 1.0f);
        out[begin + i] += amp * v;
    }
}

// One note of the music: a tone of up to four partials (multiple of the frequency, relative
// amplitude) under an attack, a hold at full level and an exponential fade of `halfLife` seconds,
// cut off after `length`.
struct MusicNote {
    static constexpr size_t MAX_PARTIALS = 4;
    float start = 0, freq = 0, length = 0, amp = 0, attack = 0, halfLife = 0, hold = 0;
    std::array<std::pair<float, float>, MAX_PARTIALS> partials{};
    size_t partialCount = 0;
};

// The notes of the music in the order they are written down.
class MusicScore {
public:
    void Add(float start, float freq, float length, float amp, float attack, float halfLife,
             std::initializer_list<std::pair<float, float>> partials, float hold = 0) {
        MusicNote note{start, freq, length, amp, attack, halfLife, hold};
        for (auto partial : partials)
            if (note.partialCount < MusicNote::MAX_PARTIALS) note.partials[note.partialCount++] = partial;
        notes.push_back(note);
    }
    std::vector<MusicNote> notes;
};

// The music is written into a ring of exactly one loop: a note that rings past the end carries on
// from the start, so the loop is seamless by construction. Partials are generated by rotation
// (two multiplies per sample instead of a sine), which keeps a 48-second rendering cheap.
class MusicRing {
public:
    explicit MusicRing(size_t samples) : out(samples, 0.0f) {}

    void Play(const MusicNote& note) {
        const size_t n = out.size();
        const size_t begin = Samples(note.start) % n;
        const size_t count = Samples(note.length);
        // The envelope once, shared by the partials: a raised-cosine attack, the hold, then a decay
        // by a constant factor per sample, and a short linear tail so the note ends at zero.
        std::vector<float> env(count);
        const size_t attackEnd = std::min(count, Samples(note.attack));
        const size_t holdEnd = std::min(count, Samples(note.attack + note.hold));
        const size_t tailFrom = count - std::min(count, Samples(std::min(0.25f, note.length * 0.3f)));
        for (size_t i = 0; i < attackEnd; ++i)
            env[i] = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(attackEnd));
        for (size_t i = attackEnd; i < holdEnd; ++i) env[i] = 1.0f;
        const double fall = std::exp2(-1.0 / (static_cast<double>(note.halfLife) * SR));
        double level = 1.0;
        for (size_t i = holdEnd; i < count; ++i, level *= fall) env[i] = static_cast<float>(level);
        for (size_t i = tailFrom; i < count; ++i) env[i] *= static_cast<float>(count - i) / static_cast<float>(count - tailFrom);
        for (float& e : env) e *= note.amp;
        // All partials in one pass: their rotations are independent, so they overlap in the CPU.
        constexpr size_t MAX_PARTIALS = MusicNote::MAX_PARTIALS;
        double x[MAX_PARTIALS], y[MAX_PARTIALS], c[MAX_PARTIALS], sn[MAX_PARTIALS], weight[MAX_PARTIALS];
        const size_t used = note.partialCount;
        for (size_t p = 0; p < used; ++p) {
            const auto [multiple, level] = note.partials[p];
            const double w = TAU * static_cast<double>(note.freq) * multiple / SR;
            x[p] = 1;  // cos and sin of the partial's phase
            y[p] = 0;
            c[p] = std::cos(w);
            sn[p] = std::sin(w);
            weight[p] = level;
        }
        size_t at = begin;
        for (size_t i = 0; i < count; ++i) {
            double v = 0;
            for (size_t p = 0; p < used; ++p) {
                v += y[p] * weight[p];
                const double nx = x[p] * c[p] - y[p] * sn[p];
                y[p] = x[p] * sn[p] + y[p] * c[p];
                x[p] = nx;
            }
            out[at] += static_cast<float>(v) * env[i];
            if (++at == n) at = 0;
        }
    }

    std::vector<float> out;
};

// Frequency of a note given as semitones from A4 (440 Hz).
float Note(int semitones) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f); }

// The order matters: removing the offset after the fades would lift the faded ends off zero, and
// both steps can change the peak, so the level is set last.
std::vector<float> Finish(std::vector<float> s, float peak, float fadeIn = 0.001f, float fadeOut = 0.01f) {
    engine::RemoveDc(s);
    engine::ApplyFades(s, Samples(fadeIn), Samples(fadeOut));
    engine::Normalize(s, peak);
    return s;
}

struct Entry {
    const char* name;
    std::vector<float> (*render)();
    bool loop;
    engine::ClipRendering (*inPieces)() = nullptr;  // for a sound too long to make within a frame
};

const Entry ENTRIES[] = {
    {"Click", &SoundBank::Click, false},     {"CarStart", &SoundBank::CarStart, false},
    {"CarIdle", &SoundBank::CarIdle, true},  {"CarGo", &SoundBank::CarGo, true},
    {"Success", &SoundBank::Success, false}, {"Fail", &SoundBank::Fail, false},
    {"Break", &SoundBank::Break, false},     {"BuckleUp", &SoundBank::BuckleUp, false},
    {"Music", &SoundBank::Music, true, &SoundBank::MusicInPieces},
};

const Entry* FindEntry(const std::string& name) {
    for (const Entry& e : ENTRIES)
        if (name == e.name) return &e;
    return nullptr;
}

// Makes every sound reachable from scene data by name; the clip itself is made on first request.
const bool _registered = [] {
    for (const Entry& e : ENTRIES)
        engine::AudioClipLibrary::Register(
            e.name, [name = std::string(e.name), render = e.render, inPieces = e.inPieces] {
                if (inPieces) return engine::AudioClip::CreateInPieces(name, inPieces, SoundBank::SAMPLE_RATE);
                return engine::AudioClip::CreateRendered(name, render, SoundBank::SAMPLE_RATE);
            });
    return true;
}();

}  // namespace

const std::vector<std::string>& SoundBank::Names() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Entry& e : ENTRIES) list.emplace_back(e.name);
        return list;
    }();
    return names;
}

std::shared_ptr<const engine::AudioClip> SoundBank::Get(const std::string& name) {
    // Checking the table first limits this to the bank's own names, even if the library knows
    // others.
    if (!FindEntry(name)) return nullptr;
    return engine::AudioClipLibrary::Find(name);
}

std::vector<float> SoundBank::Render(const std::string& name) {
    // Renders anew on each call without going through the clip library; an unknown name gives an
    // empty vector.
    const Entry* e = FindEntry(name);
    return e ? e->render() : std::vector<float>{};
}

bool SoundBank::IsLoop(const std::string& name) {
    const Entry* e = FindEntry(name);
    return e && e->loop;
}

// Two sines an octave apart under a burst of noise; the noise dies first and the lower tone last,
// which leaves a short body after the tick.
std::vector<float> SoundBank::Click() {
    const size_t n = Samples(0.045f);
    std::vector<float> s(n);
    Noise noise(7);
    Filter high(FilterType::HIGH_PASS, SR, 3000, 0.7f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SR;
        float v = std::sin(TAU * 1900 * t) * Envelope::Decay(t, 0.0045f);
        v += 0.35f * std::sin(TAU * 950 * t) * Envelope::Decay(t, 0.007f);
        v += 0.5f * high.Process(noise.White()) * Envelope::Decay(t, 0.0012f);
        s[i] = v * std::min(t / 0.0003f, 1.0f);
    }
    return Finish(std::move(s), 0.7f, 0.0003f, 0.008f);
}

std::vector<float> SoundBank::CarStart() {
    static constexpr float LENGTH = 2.0f;
    static constexpr float CATCH = 1.0f;  // the engine fires
    // Starter: a geared motor whine that sags at each compression stroke (about 8 per second).
    std::vector<float> starter(Samples(LENGTH), 0.0f);
    {
        Oscillator motor(Waveform::SAW, SR);
        Filter tone(FilterType::LOW_PASS, SR, 1400, 0.9f);
        Filter soften(FilterType::LOW_PASS, SR, 3000, 0.7071f);
        Noise noise(11);
        Filter grind(FilterType::BAND_PASS, SR, 2600, 1.2f);
        double crank = 0;
        for (size_t i = 0; i < starter.size(); ++i) {
            const float t = static_cast<float>(i) / SR;
            // Cranking speeds up from 7.5 to 9 strokes a second until the engine fires; halfway
            // there, at 0.5 s, it is 8.25.
            const float rate = 7.5f + 1.5f * std::min(t / CATCH, 1.0f);
            crank += rate / SR;
            const float stroke = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * crank));
            // Cubing narrows the raised cosine into a short peak. At full load the motor drops by
            // 22 percent, from 190 to about 148 Hz.
            const float load = std::pow(stroke, 3.0f);  // strongest just before top dead centre
            const float whine = tone.Process(motor.Next(190.0f * (1.0f - 0.22f * load)));
            const float chug = 0.8f * load + 0.2f;
            // The starter holds until 1.0 s and is gone by 1.15 s, while the engine fades in from
            // 0.95 s, so the two overlap without a gap.
            const float gate = Envelope{{0, 0}, {0.03f, 1}, {CATCH, 1}, {CATCH + 0.15f, 0}}.At(t);
            starter[i] = gate * soften.Process(0.55f * whine * chug + 0.12f * grind.Process(noise.White()) * chug);
        }
    }
    // Engine: first firings stumble, then it flares up and settles to idle.
    EngineVoice engine;
    engine.seed = 21;
    engine.firing = [](float t) {
        // Static, because the function runs for every sample and the curve needs building only
        // once.
        static const Envelope revs{{CATCH - 0.05f, 9}, {CATCH + 0.1f, 30}, {CATCH + 0.35f, 62}, {CATCH + 0.55f, 48},
                                   {1.8f, 30}, {LENGTH, 28}};
        return revs.At(t);
    };
    engine.loud = [](float t) {
        static const Envelope level{{CATCH - 0.05f, 0}, {CATCH + 0.05f, 0.7f}, {CATCH + 0.35f, 1.0f},
                                    {1.75f, 0.62f}, {LENGTH, 0.0f}};
        return level.At(t);
    };
    engine.brightness = 7.0f;
    std::vector<float> s = engine.Render(LENGTH);
    // The local variable `engine` does not get in the way here: a name before :: is looked up
    // among namespaces and types, not variables.
    engine::MixInto(s, starter, 0, 0.45f);
    return Finish(std::move(s), 0.75f, 0.005f, 0.05f);
}

std::vector<float> SoundBank::CarIdle() {
    // 42 firings in 1.5 s (about 840 rpm on four cylinders): a whole number of beats, even too, so
    // the strong/weak pulse pattern lines up; the rev wobble is a whole number of periods as well.
    constexpr float LOOP = 1.5f;
    constexpr float CROSSFADE = 0.12f;
    EngineVoice engine;
    engine.seed = 33;
    engine.firing = [](float t) {
        return 28.0f + 0.5f * std::sin(TAU * t * 2.0f / LOOP) + 0.25f * std::sin(TAU * t * 5.0f / LOOP);
    };
    engine.loud = [](float) { return 1.0f; };
    engine.brightness = 6.0f;
    engine.hiss = 0.2f;
    // Renders 1.62 s for a loop of 1.5 s; the extra 0.12 s is material for MakeSeamlessLoop to
    // blend across the join.
    std::vector<float> s = engine.Render(LOOP + CROSSFADE, 0.5f);
    engine::MakeSeamlessLoop(s, Samples(LOOP));
    engine::RotateLoopToZeroCrossing(s);
    // Only the level is set here: the fades in Finish would be heard as a dip at each repeat.
    engine::Normalize(s, 0.5f);
    return s;
}

std::vector<float> SoundBank::CarGo() {
    // Pulling at about 2700 rpm with the revs swinging up and back once per loop: 180 firings in 2 s.
    constexpr float LOOP = 2.0f;
    constexpr float CROSSFADE = 0.15f;
    EngineVoice engine;
    engine.seed = 45;
    // The rate swings from 76 at the ends of the loop to 104 in the middle and averages 90 over 2
    // s. Loudness follows the same curve, from 0.7 to 1.
    engine.firing = [](float t) { return 90.0f - 14.0f * std::cos(TAU * t / LOOP); };
    engine.loud = [](float t) { return 0.85f + 0.15f * -std::cos(TAU * t / LOOP); };
    engine.brightness = 5.0f;
    engine.hiss = 0.35f;
    engine.rumble = 0.15f;
    std::vector<float> s = engine.Render(LOOP + CROSSFADE, 0.5f);
    // Tyre and wind roar underneath.
    Noise noise(46);
    Filter roar(FilterType::LOW_PASS, SR, 500, 0.6f);
    // Runs 0.3 s of noise through the filter and discards it, so the roar is settled at the first
    // sample.
    for (size_t i = 0; i < Samples(0.3f); ++i) roar.Process(noise.Brown());
    // Mixed in before the loop is closed, because the noise doesn't repeat and has to be blended
    // at the join too.
    for (float& v : s) v += 0.35f * roar.Process(noise.Brown());
    engine::MakeSeamlessLoop(s, Samples(LOOP));
    engine::RotateLoopToZeroCrossing(s);
    engine::Saturate(s, 1.2f);
    // Follows the saturation, which changes the level.
    engine::Normalize(s, 0.65f);
    return s;
}

std::vector<float> SoundBank::Success() {
    std::vector<float> s;
    const float notes[] = {523.25f, 659.25f, 783.99f};  // C5 E5 G5
    // Notes start at 0, 0.085 and 0.17 s, and the final chord at 0.255 s keeps the same beat. Each
    // lasts 0.3 s, so they ring into one another.
    for (int i = 0; i < 3; ++i) AddNote(s, 0.085f * i, notes[i], 0.3f, 0.55f, 0.09f);
    AddNote(s, 0.255f, 1046.5f, 0.65f, 0.7f, 0.2f);  // C6, held
    AddNote(s, 0.255f, 783.99f, 0.65f, 0.3f, 0.2f);  // with G5 under it
    AddNote(s, 0.255f, 2093.0f, 0.4f, 0.08f, 0.08f);  // a little sparkle
    return Finish(std::move(s), 0.7f, 0.001f, 0.03f);
}

std::vector<float> SoundBank::Fail() {
    constexpr float LENGTH = 1.0f;
    const size_t n = Samples(LENGTH);
    std::vector<float> s(n);
    Oscillator square(Waveform::SQUARE, SR);
    Oscillator sub(Waveform::SINE, SR);
    Filter tone(FilterType::LOW_PASS, SR, 900, 1.1f);
    Envelope pitch;
    // The pitch slips from 220 to 185 Hz in the first 0.18 s, then sinks to 98 Hz at the end.
    pitch.To(0, 220).ToExp(0.18f, 185).ToExp(LENGTH, 98);
    const Envelope cutoff{{0, 1200}, {LENGTH, 350}};
    const Envelope level{{0, 0}, {0.015f, 1}, {0.2f, 0.85f}, {0.7f, 0.75f}, {LENGTH, 0}};
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SR;
        // The wobble grows to 1.8 percent over 0.3 s, so the first drop is heard almost straight.
        const float vibrato = 1.0f + 0.018f * std::sin(TAU * 5.5f * t) * std::min(t / 0.3f, 1.0f);
        const float f = pitch.At(t) * vibrato;
        if ((i & 31) == 0) tone.SetCutoff(cutoff.At(t));
        // The sine runs an octave below and is added after the low pass, so the closing filter
        // does not thin out the bass.
        const float v = tone.Process(0.6f * square.Next(f)) + 0.5f * sub.Next(f * 0.5f);
        s[i] = v * level.At(t);
    }
    return Finish(std::move(s), 0.7f, 0.002f, 0.05f);
}

std::vector<float> SoundBank::Break() {
    constexpr float LENGTH = 0.75f;
    const size_t n = Samples(LENGTH);
    std::vector<float> s(n);
    Noise noise(57);
    Filter dust(FilterType::LOW_PASS, SR, 2500, 0.7f);
    Filter crunch(FilterType::BAND_PASS, SR, 1300, 1.4f);
    Oscillator thump(Waveform::SINE, SR);
    Envelope drop;
    drop.To(0, 95).ToExp(0.25f, 42).To(LENGTH, 40);
    // Each pair is a start time in seconds and a strength for one later burst.
    const float debris[][2] = {{0.035f, 0.6f}, {0.085f, 0.45f}, {0.15f, 0.35f}, {0.24f, 0.2f}};
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SR;
        // One noise value feeds both filters, so the dust and the crunch come from the same
        // source.
        const float w = noise.White();
        float v = 1.0f * thump.Next(drop.At(t)) * Envelope::Decay(t, 0.07f);
        v += 0.8f * dust.Process(w) * Envelope::Decay(t, 0.045f);
        float c = 0;
        // A burst counts only once its time has come, as a negative time would make the decay grow
        // instead. At 0.1 s the first two are sounding.
        for (auto& d : debris)
            if (t >= d[0]) c += d[1] * Envelope::Decay(t - d[0], 0.02f);
        v += 1.6f * crunch.Process(w) * c;
        s[i] = v * std::min(t / 0.0008f, 1.0f);
    }
    engine::Saturate(s, 1.5f);
    return Finish(std::move(s), 0.9f, 0.0008f, 0.08f);
}

std::vector<float> SoundBank::BuckleUp() {
    // 0.3 s covers it all: the second strike ends at 0.235 s and the knock at 0.125 s, so the
    // direct writes below stay inside the buffer.
    std::vector<float> s(Samples(0.3f), 0.0f);
    AddStrike(s, 0.0f, 0.55f, 0.92f, 71);   // the tongue goes in
    AddStrike(s, 0.075f, 1.0f, 1.0f, 72);   // the latch snaps shut
    // A short low knock of the buckle body under the snap.
    for (size_t i = 0; i < Samples(0.05f); ++i) {
        const float t = static_cast<float>(i) / SR;
        s[Samples(0.075f) + i] += 0.35f * std::sin(TAU * 520 * t) * Envelope::Decay(t, 0.008f);
    }
    return Finish(std::move(s), 0.8f, 0.0004f, 0.03f);
}

namespace {

// 16 bars of 4/4 at 80 beats a minute in F major: a soft pad, a round bass, a music-box arpeggio on
// the quarters and a slow bell line above it. Two bars per chord; the last chord leads back into the
// first, so the loop goes round like a song's verse.
constexpr float BEAT = 0.75f;
constexpr float BAR = 4 * BEAT;
constexpr int BARS = 16;

std::vector<MusicNote> MusicNotes() {
    // Semitones from A4: F3 -16, G3 -14, A3 -12, Bb3 -11, C4 -9, D4 -7, E4 -5, F4 -4, G4 -2, A4 0.
    struct Chord {
        int root;         // bass note (octave 2)
        int tones[4];     // pad and arpeggio notes (octaves 3 and 4)
    };
    static constexpr Chord CHORDS[8] = {
        {-28, {-16, -12, -9, -5}},  // Fmaj7
        {-24, {-12, -9, -5, -2}},   // Am7
        {-35, {-11, -7, -4, 0}},    // Bbmaj7
        {-33, {-9, -4, -2, 3}},     // Csus4 (C F G C)
        {-31, {-7, -4, 0, 3}},      // Dm7
        {-24, {-12, -9, -5, -2}},   // Am7
        {-26, {-14, -11, -7, -4}},  // Gm7
        {-33, {-9, -4, -2, 1}},     // C7sus4 (C F G Bb)
    };
    // The bell line: one or two notes a bar (semitones from A4; 99 holds the bar's first note).
    static constexpr int MELODY[BARS][2] = {
        {7, 3},  {8, 99}, {7, 10}, {3, 99}, {5, 8},  {1, 99},  {8, 5},  {10, 99},
        {5, 8},  {12, 99}, {10, 7}, {3, 99}, {1, 5}, {8, 99}, {10, 8}, {3, 99},
    };
    MusicScore score;
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& chord = CHORDS[bar / 2];
        const float at = bar * BAR;
        // Pad: each chord swells in over its two bars and lets go into the next.
        if (bar % 2 == 0)
            for (int k = 0; k < 4; ++k) {
                const float f = Note(chord.tones[k]);
                for (float detune : {0.997f, 1.003f})
                    score.Add(at, f * detune, 2 * BAR + 1.5f, 0.05f, 1.2f, 1.1f, {{1, 1}, {2, 0.18f}, {3, 0.06f}},
                              2 * BAR - 1.5f);
            }
        // Bass on beats 1 and 3.
        for (int beat : {0, 2})
            score.Add(at + beat * BEAT, Note(chord.root), 2 * BEAT, beat ? 0.16f : 0.22f, 0.02f, 0.45f,
                      {{1, 1}, {2, 0.4f}});
        // Arpeggio on the quarters, up through the chord and back.
        static constexpr int PATTERN[4] = {0, 2, 1, 3};
        for (int beat = 0; beat < 4; ++beat)
            score.Add(at + beat * BEAT, 2 * Note(chord.tones[PATTERN[beat]]), 1.4f, 0.07f, 0.006f, 0.28f,
                      {{1, 1}, {2, 0.3f}, {3, 0.08f}});
        // Bell line on beats 1 and 3.
        for (int half = 0; half < 2; ++half) {
            const int note = MELODY[bar][half];
            if (note == 99) continue;
            score.Add(at + half * 2 * BEAT, Note(note), 3.0f, 0.11f, 0.01f, 0.6f,
                      {{1, 1}, {2, 0.22f}, {3, 0.05f}, {4.01f, 0.03f}});
        }
    }
    return std::move(score.notes);
}

// The written loop made ready to play: no offset, the start on a zero crossing, quiet.
std::vector<float> MasterMusic(std::vector<float> s) {
    engine::RemoveDc(s);
    // Begin at the zero crossing nearest the downbeat, so the first play starts without a step.
    size_t best = 0;
    float bestSlope = 1e9f;
    for (size_t i = 1; i < Samples(0.02f); ++i)
        if ((s[i - 1] <= 0) != (s[i] <= 0) && std::fabs(s[i] - s[i - 1]) < bestSlope) {
            best = i;
            bestSlope = std::fabs(s[i] - s[i - 1]);
        }
    std::rotate(s.begin(), s.begin() + static_cast<long>(best), s.end());
    engine::Normalize(s, 0.35f);
    return s;
}

}  // namespace

engine::ClipRendering SoundBank::MusicInPieces() {
    // A note a piece: the longest (a pad chord's tone, 7.5 s) is a few milliseconds' work.
    auto notes = std::make_shared<const std::vector<MusicNote>>(MusicNotes());
    auto ring = std::make_shared<MusicRing>(Samples(BAR * BARS));
    return {notes->size(), [notes, ring](size_t piece) { ring->Play((*notes)[piece]); },
            [ring] { return MasterMusic(std::move(ring->out)); }};
}

std::vector<float> SoundBank::Music() { return engine::RenderWhole(MusicInPieces()); }
