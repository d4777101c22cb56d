/*
 * Checks the sound synthesis pieces by generating samples, running them through a generator,
 * filter or mixing step, and measuring the result by zero crossings, peak, RMS level or the jump
 * at a loop's seam. The later tests move from samples to storage: WAV files are written, read back
 * and assembled by hand, and clips are looked up by name through the same ReadValue call that
 * fills scene fields. Sine and RisingZeroCrossings are the shared measuring tools.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Envelope.h"
#include "engine/audio/Filter.h"
#include "engine/audio/Mixing.h"
#include "engine/audio/Noise.h"
#include "engine/audio/Oscillator.h"
#include "engine/audio/WavFile.h"
#include "engine/data/ComponentRegistry.h"
#include "support/EngineTest.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// A float, so that dividing a sample index by it is not an integer division.
constexpr float SR = 44100;

std::vector<float> Sine(float freq, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * SR));
    for (size_t i = 0; i < s.size(); ++i) s[i] = std::sin(2 * std::numbers::pi_v<float> * freq * i / SR);
    return s;
}

// Counts steps from below zero to zero or above, one per period, so a second of sound gives its
// frequency. A sample of exactly zero belongs to the upper side and is not counted twice.
int RisingZeroCrossings(const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

TEST(Oscillator, EveryWaveformHasItsFrequencyAndStaysInRange) {
    for (Waveform w : {Waveform::SINE, Waveform::TRIANGLE, Waveform::SQUARE, Waveform::SAW}) {
        Oscillator osc(w, SR, 0.25f);
        // One second of samples, so the crossing count can be compared with 441 directly; the
        // tolerance of 2 covers periods cut off at the ends.
        std::vector<float> s(static_cast<size_t>(SR));
        for (float& v : s) v = osc.Next(441.0f);
        // A constant offset would shift the wave against zero and could hide its crossings, so it
        // is removed before counting.
        RemoveDc(s);
        EXPECT_NEAR(RisingZeroCrossings(s), 441, 2) << static_cast<int>(w);
        EXPECT_LE(Peak(s), 1.3f) << static_cast<int>(w);  // band-limited edges overshoot a little
        EXPECT_GT(Rms(s), 0.3f) << static_cast<int>(w);
    }
}

TEST(Filter, LowAndHighPassSeparateBassFromTreble) {
    auto level = [](FilterType type, float cutoff, float freq) {
        Filter f(type, SR, cutoff);
        std::vector<float> s = Sine(freq, 0.5f);
        for (float& v : s) v = f.Process(v);
        return Rms(s, s.size() / 2);  // after the filter has settled
    };
    // The RMS of a sine with peak 1 is about 0.707, so this is the level of a tone that passes
    // unchanged. The blocked tones lie a factor of ten from the cutoff and must fall below 2% of
    // it, about 0.014.
    const float full = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(level(FilterType::LOW_PASS, 1000, 100), full, 0.02f);
    EXPECT_LT(level(FilterType::LOW_PASS, 1000, 10000), full * 0.02f);
    EXPECT_NEAR(level(FilterType::HIGH_PASS, 1000, 10000), full, 0.02f);
    EXPECT_LT(level(FilterType::HIGH_PASS, 1000, 100), full * 0.02f);
    EXPECT_NEAR(level(FilterType::BAND_PASS, 1000, 1000), full, 0.03f);
}

TEST(Envelope, InterpolatesBetweenPointsAndHoldsAtTheEnds) {
    Envelope e{{0.1f, 0}, {0.2f, 1}};
    e.ToExp(0.4f, 0.25f);
    EXPECT_FLOAT_EQ(e.At(0), 0);
    EXPECT_FLOAT_EQ(e.At(0.15f), 0.5f);
    // The middle of an exponential segment is the geometric mean, sqrt(1 x 0.25) = 0.5, where a
    // straight line would give 0.625.
    EXPECT_NEAR(e.At(0.3f), 0.5f, 1e-5f);  // halfway along 1 -> 0.25 on an exponential curve
    EXPECT_FLOAT_EQ(e.At(9), 0.25f);
    EXPECT_FLOAT_EQ(e.Duration(), 0.4f);
    EXPECT_FLOAT_EQ(Envelope::Decay(0.5f, 0.5f), 0.5f);
    // The times add up to 0.41 s, so 0.01 s is the peak, 0.2 s lies on the 0.6 level and 1 s is
    // past the end.
    Envelope adsr = Envelope::Adsr(0.01f, 0.1f, 0.6f, 0.2f, 0.1f);
    EXPECT_FLOAT_EQ(adsr.At(0.01f), 1);
    EXPECT_FLOAT_EQ(adsr.At(0.2f), 0.6f);
    EXPECT_FLOAT_EQ(adsr.At(1), 0);
}

TEST(Noise, IsRepeatableForASeedAndCentred) {
    // Two generators share a seed and must agree sample for sample; the third has another seed and
    // must differ at least once.
    Noise a(5), b(5), c(6);
    double sum = 0;
    bool differs = false;
    for (int i = 0; i < 44100; ++i) {
        const float x = a.White();
        ASSERT_EQ(x, b.White());
        differs |= x != c.White();
        ASSERT_LE(std::fabs(x), 1.0f);
        sum += x;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(sum / 44100, 0, 0.02);
}

TEST(Mixing, SeamlessLoopJoinsItsEndToItsStart) {
    // A tone whose period does not divide the loop, plus noise: cut plainly, the seam jumps.
    Noise noise(3);
    // The tone is 0.2 s longer than the loop cut from it. After 1 s it is about 0.37 of a cycle
    // into a new period, where 0.7 times the sine is about 0.5, and that is the jump a plain cut
    // leaves.
    std::vector<float> s = Sine(123.37f, 1.2f);
    for (float& v : s) v = 0.7f * v + 0.1f * noise.White();
    const size_t loop = static_cast<size_t>(SR);
    // Copied first, because MakeSeamlessLoop changes the vector in place.
    std::vector<float> plain(s.begin(), s.begin() + static_cast<long>(loop));
    MakeSeamlessLoop(s, loop);
    ASSERT_EQ(s.size(), loop);
    auto seam = [](const std::vector<float>& v) { return std::fabs(v.front() - v.back()); };
    float typicalStep = 0;
    // Finds the largest step between neighbouring samples. A seam no larger than that is no
    // sharper than the sound around it.
    for (size_t i = 1; i < s.size(); ++i) typicalStep = std::max(typicalStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_GT(seam(plain), 0.5f);
    EXPECT_LE(seam(s), typicalStep);
    // Rotation makes two former neighbours the new ends, so the seam still has to stay within the
    // same step.
    RotateLoopToZeroCrossing(s);
    EXPECT_LT(std::fabs(s.front()), 0.02f);
    EXPECT_LE(seam(s), typicalStep);
}

TEST(Mixing, MixFadeNormalizeAndSaturate) {
    std::vector<float> a(10, 0.5f);
    // Five samples from index 8 end at 13, so the target grows by three. Index 8 becomes 0.5 + 2 x
    // 0.25 = 1.0, and index 12, which was beyond the old end, holds 0.5 alone.
    MixInto(a, std::vector<float>(5, 0.25f), 8, 2.0f);
    ASSERT_EQ(a.size(), 13u);
    EXPECT_FLOAT_EQ(a[8], 1.0f);
    EXPECT_FLOAT_EQ(a[12], 0.5f);
    Normalize(a, 0.8f);
    EXPECT_FLOAT_EQ(Peak(a), 0.8f);
    ApplyFades(a, 4, 4);
    EXPECT_FLOAT_EQ(a.front(), 0);
    EXPECT_FLOAT_EQ(a.back(), 0);
    std::vector<float> loud(100, 5.0f);
    Saturate(loud, 2.0f);
    EXPECT_LT(Peak(loud), 1.0f);
    std::vector<float> silent(100, 0.0f);
    // Silence has a peak of 0, so there is no factor that could raise it to 1; it must stay
    // silent.
    Normalize(silent, 1.0f);
    EXPECT_EQ(Peak(silent), 0.0f);
}

class WavFileTest : public EngineTest {};

TEST_F(WavFileTest, WrittenFilesReadBackAndBrokenOnesAreRefused) {
    std::vector<float> s = Sine(440, 0.1f);
    const std::string path = (tempDir / "tone.wav").string();
    // The rate is just recorded in the header; nothing is resampled, so the sample count stays the
    // same.
    ASSERT_TRUE(WriteWav(path, s, 22050));
    std::string error;
    auto wav = ReadWav(path, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->frequency, 22050);
    EXPECT_EQ(wav->channels, 1);
    ASSERT_EQ(wav->samples.size(), s.size());
    // The tolerance is about two steps of 1/32768, enough for rounding to 16-bit samples.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(wav->samples[i], s[i], 1.0f / 16000);

    EXPECT_FALSE(ReadWav((tempDir / "missing.wav").string(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // The RIFF and WAVE marks are in place but no data chunk follows, so this fails later than the
    // file that cannot be opened.
    const std::string junk = WriteFile("junk.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(ReadWav(junk, &error));
    EXPECT_NE(error.find("no sample data"), std::string::npos);
}

TEST_F(WavFileTest, ReadsStereoFloatWithAnExtensibleHeader) {
    // The layout OpenAL Soft's wave writer produces: WAVE_FORMAT_EXTENSIBLE, IEEE float sub-format.
    std::string b = "RIFF";
    // WAV numbers are little-endian; shifting writes the low byte first whatever the host's byte
    // order.
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&b](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
    u32(0);
    b += "WAVEfmt ";
    u32(40);
    // Two channels of 32-bit samples make 8 bytes per frame, hence the byte rate of 44100 x 8 and
    // the block size of 8.
    u16(0xFFFE); u16(2); u32(44100); u32(44100 * 8); u16(8); u16(32);
    u16(22); u16(32); u32(3);
    u16(3);  // sub-format GUID begins with the format code
    b += std::string(14, '\0');
    b += "data";
    u32(0);  // never finalised: the reader takes the rest of the file
    for (float v : {0.25f, -0.5f, 1.0f, 0.0f}) {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        u32(raw);
    }
    auto wav = ReadWav(WriteFile("float.wav", b));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->frames(), 2u);
    // The two frames (0.25, -0.5) and (1, 0) average to -0.125 and 0.5.
    EXPECT_EQ(wav->Mono(), (std::vector<float>{-0.125f, 0.5f}));
}

// A context without a scene: it finds no object and drops deferred work, which is enough for
// fields that name a clip.
struct NoBind : BindContext {
    GameObject* FindById(const std::string&) const override { return nullptr; }
    void Defer(std::function<bool(BindContext&)>) override {}
};

TEST(AudioClipLibrary, SceneFieldsNameRegisteredClipsAndUnknownNamesAreRefused) {
    int made = 0;
    AudioClipLibrary::Register("TestBeep", [&made] {
        ++made;
        return AudioClip::Create("TestBeep", std::vector<float>(100, 0.1f), 8000);
    });
    NoBind ctx;
    std::shared_ptr<const AudioClip> clip;
    ASSERT_TRUE(ReadValue(nlohmann::json("TestBeep"), clip, ctx));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "TestBeep");
    EXPECT_FLOAT_EQ(clip->length(), 100.0f / 8000);
    std::shared_ptr<const AudioClip> again;
    // A second read hands out the same clip object without running the factory again.
    ASSERT_TRUE(ReadValue(nlohmann::json("TestBeep"), again, ctx));
    EXPECT_EQ(again, clip);
    EXPECT_EQ(made, 1);

    // A JSON null is a valid value that clears the field, unlike the unknown name and the number
    // below.
    EXPECT_TRUE(ReadValue(nlohmann::json(nullptr), clip, ctx));
    EXPECT_FALSE(clip);
    EXPECT_FALSE(ReadValue(nlohmann::json("Nope"), clip, ctx));
    EXPECT_NE(ctx.error.find("unknown sound clip 'Nope'"), std::string::npos) << ctx.error;
    // The message also lists registered names, which helps to spot a misspelling.
    EXPECT_NE(ctx.error.find("TestBeep"), std::string::npos) << ctx.error;
    EXPECT_FALSE(ReadValue(nlohmann::json(3), clip, ctx));
}

// Samples that are NaN or infinite become 0, and a rate of 0 becomes 44100.
TEST(AudioClip, BadSamplesAndRatesAreMadeSafe) {
    auto clip = AudioClip::Create("odd", {0.5f, std::nanf(""), INFINITY}, 0);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->Data(), (std::vector<float>{0.5f, 0, 0}));
}

}  // namespace
