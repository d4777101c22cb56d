#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/data/Assets.h"
#include "engine/audio/Mixing.h"
#include "engine/audio/WavFile.h"
#include "game/presentation/SoundBank.h"

namespace {

struct Expect {
    const char* name;
    float minSeconds, maxSeconds;
};
// Lengths that fit what each sound is for: a click is a blip, the start covers the 1.8 s before the
// idle loop takes over, jingles are short.
const Expect SOUNDS[] = {{"Click", 0.02f, 0.1f},    {"CarStart", 1.8f, 2.2f}, {"CarIdle", 0.8f, 3.0f},
                         {"CarGo", 0.8f, 3.0f},     {"Success", 0.5f, 1.5f},  {"Fail", 0.6f, 1.5f},
                         {"Break", 0.3f, 1.2f},     {"BuckleUp", 0.1f, 0.5f}, {"Music", 30.0f, 60.0f}};

float LargestStep(const std::vector<float>& s) {
    float step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    return step;
}

TEST(SoundBank, EverySoundIsCleanAndOfAFittingLength) {
    ASSERT_EQ(SoundBank::Names().size(), std::size(SOUNDS));
    const char* dumpDir = std::getenv("HAUL_SOUND_DIR");  // set it to listen to the renderings
    for (const Expect& e : SOUNDS) {
        SCOPED_TRACE(e.name);
        auto clip = SoundBank::Get(e.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), e.name);
        EXPECT_EQ(clip->frequency(), SoundBank::SAMPLE_RATE);
        const std::vector<float>& s = clip->Data();
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
        const float peak = engine::Peak(s);
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LT(peak, 0.95f) << "headroom, no clipping";
        EXPECT_GT(engine::Rms(s), 0.02f);
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
        // Starting from silence: no click when the sound begins.
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        if (SoundBank::IsLoop(e.name)) {
            // The wrap from the last sample to the first is no bigger than an ordinary step.
            EXPECT_LE(std::fabs(s.back() - s.front()), LargestStep(s) * 0.5f);
            double mean = 0;
            for (float v : s) mean += v;
            EXPECT_LT(std::fabs(mean / s.size()), 0.01) << "no offset to thump when the loop stops";
        } else {
            EXPECT_LT(std::fabs(s.back()), 0.01f) << "fades out";
        }
        if (dumpDir) engine::WriteWav(std::string(dumpDir) + "/" + e.name + ".wav", s, clip->frequency());
    }
}

TEST(SoundBank, RenderingIsRepeatableAndUnknownNamesGiveNothing) {
    EXPECT_EQ(SoundBank::Render("Break"), SoundBank::Render("Break"));
    EXPECT_TRUE(SoundBank::Render("Horn").empty());
    EXPECT_FALSE(SoundBank::Get("Horn"));
    EXPECT_EQ(SoundBank::Get("Click"), SoundBank::Get("Click")) << "made once, shared";
}

TEST(SoundBank, TheEngineSoundsRiseFromIdleToDriving) {
    // Zero crossings of the low-passed engine loops follow the firing rate: driving is much faster.
    auto crossingsPerSecond = [](const std::vector<float>& s) {
        float y = 0;
        int n = 0;
        float prev = 0;
        for (float v : s) {
            y += 0.02f * (v - y);
            n += prev < 0 && y >= 0;
            prev = y;
        }
        return n / (static_cast<float>(s.size()) / SoundBank::SAMPLE_RATE);
    };
    const float idle = crossingsPerSecond(SoundBank::Get("CarIdle")->Data());
    const float go = crossingsPerSecond(SoundBank::Get("CarGo")->Data());
    EXPECT_GT(go, idle * 2) << idle << " vs " << go;
}

TEST(SoundBank, TheMusicPlaysUnderEveryEffectOfTheSoundTable) {
    // Loudness as the sound table plays them: the clip's RMS times its entry's volume.
    std::ifstream in(engine::Assets::Path("scenes/splash.json"));
    ASSERT_TRUE(in) << "no splash scene";
    const nlohmann::json scene = nlohmann::json::parse(in);
    float music = -1, quietestEffect = 1e9f;
    for (auto& object : scene["objects"])
        for (auto& component : object.value("components", nlohmann::json::array()))
            for (auto& entry : component.value("sounds", nlohmann::json::array())) {
                auto clip = SoundBank::Get(entry["clip"].get<std::string>());
                ASSERT_TRUE(clip) << entry.dump();
                const float loudness = engine::Rms(clip->Data()) * entry.value("volume", 1.0f);
                if (entry.value("music", false)) music = loudness;
                else quietestEffect = std::min(quietestEffect, loudness);
            }
    ASSERT_GT(music, 0) << "the table has no music entry";
    EXPECT_LT(music, quietestEffect * 0.6f) << "the music must sit well under the effects";
}

}  // namespace
