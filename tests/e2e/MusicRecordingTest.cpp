// The settings panel's Sound and Music switches, pressed by a script in a real window (EGL offscreen)
// while OpenAL Soft's wave driver records the mix: the music is heard from the lobby on; after Sound
// off the button clicks are gone while the music plays on; after Music off nothing is heard at all.
// A second run on the same data folder starts with both still off: silent from the first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "LiveGame.h"
#include "e2e/MixRecording.h"
#include "engine/audio/AudioClip.h"
#include "game/presentation/SoundBank.h"

namespace {

namespace fs = std::filesystem;

constexpr double RUN_SECONDS = 7.5;   // game seconds of each run
constexpr double RUN_TIMEOUT = 40;    // wall clock allowed for one
constexpr double EARLY = 0.06;        // a sound may start this much before its trace line in the mix
constexpr double LATE = 0.15;         // ... and this much after
constexpr double MUTE_LAG = 0.15;     // a muted sound is gone this long after its mute line
constexpr double MATCH = 0.5;         // normalised correlation: the sound is there
constexpr float SILENT_PEAK = 0.002f;

// The presses, one a second: open the panel (its click is heard), Sound off, close the panel and open
// it again (two clicks that must not be heard), Music off.
const char* const SCRIPT =
    "{\"t\":1.0,\"press\":\"settingButton\"}\n"
    "{\"t\":2.0,\"press\":\"soundButton\"}\n"
    "{\"t\":3.0,\"press\":\"closeButton\"}\n"
    "{\"t\":4.0,\"press\":\"settingButton\"}\n"
    "{\"t\":5.0,\"press\":\"musicButton\"}\n";

struct SwitchRun : MixRecording {
    GameRun game;
    std::string skip;
};

SwitchRun Record(const fs::path& dir, const fs::path& data, const std::string& script) {
    SwitchRun run;
    fs::create_directories(dir);
    const std::string scriptPath = (dir / "script.jsonl").string();
    std::ofstream(scriptPath) << script;
    LiveGame game({"--level", "1", "--seed", "1", "--seconds", std::to_string(RUN_SECONDS), "--script", scriptPath,
                   "--data-dir", data.string()},
                  (dir / "trace.jsonl").string(), (dir / "output.txt").string(), WaveRecordingEnv(dir));
    if (!game.Started()) {
        run.game.output = "cannot start the game";
        return run;
    }
    while (game.Running() && game.Elapsed() < RUN_TIMEOUT) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.game = game.Wait(5);
    std::string error;
    if (!LoadMixRecording(dir, run.game, run, run.skip, error) && !error.empty()) run.game.output += "\nrecording: " + error;
    return run;
}

// Recording seconds of the first trace line of a sound event with that name and action, after `from`.
std::optional<double> SoundAt(const SwitchRun& run, const std::string& name, const std::string& action, double from = -1e9) {
    for (auto& line : run.game.Events("sound")) {
        const double at = line.value("wall", 0.0) - run.openWall;
        if (line.value("name", "") == name && line.value("action", "") == action && at >= from) return at;
    }
    return std::nullopt;
}

std::vector<double> SoundsAt(const SwitchRun& run, const std::string& name, const std::string& action) {
    std::vector<double> out;
    for (auto& line : run.game.Events("sound"))
        if (line.value("name", "") == name && line.value("action", "") == action)
            out.push_back(line.value("wall", 0.0) - run.openWall);
    return out;
}

class MusicRecording : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "haulstrap-music-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
        else std::printf("kept %s\n", dir.c_str());
    }
    // Runs the game (the test is skipped when this machine cannot record).
    void Recorded(SwitchRun& run, const std::string& name, const std::string& script) {
        run = Record(dir / name, dir / "data", script);
        if (!run.skip.empty()) GTEST_SKIP() << run.skip;
        EXPECT_EQ(run.game.exitCode, 0) << run.game.output;
        EXPECT_FALSE(run.mix.empty()) << run.game.output;
        EXPECT_GT(run.openWall, 0) << "no 'Audio: playing on' line\n" << run.game.output;
        EXPECT_EQ(run.rate, SoundBank::SAMPLE_RATE);
    }
    bool Usable(const SwitchRun& run) const { return !IsSkipped() && !run.mix.empty() && run.openWall > 0; }
    fs::path dir;
};

TEST_F(MusicRecording, SoundOffLeavesTheMusicMusicOffSilencesAllAndBothAreKept) {
    SwitchRun run;
    Recorded(run, "first", SCRIPT);
    if (!Usable(run)) return;
    const auto& music = *SoundBank::Get("Music");
    const auto& click = *SoundBank::Get("Click");

    // The music starts with the lobby, where the trace has it.
    auto musicPlay = SoundAt(run, "Music", "play");
    ASSERT_TRUE(musicPlay) << "the music was never started";
    Match start = BestMatch(run, Segment(music, 0, 0.5, true), *musicPlay - EARLY, *musicPlay + LATE);
    ASSERT_GT(start.score, MATCH) << "the music is not where the trace starts it (best " << start.score << ")";
    std::printf("music traced at %.3f s, heard at %.3f s (match %.2f)\n", *musicPlay, start.at, start.score);

    auto effectsOff = SoundAt(run, "effects", "mute");
    auto allOff = SoundAt(run, "all", "mute");
    ASSERT_TRUE(effectsOff && allOff) << "the script's presses did not reach the switches\n" << run.game.output;
    ASSERT_LT(*effectsOff, *allOff);
    ASSERT_LT(*allOff + 1.5, run.seconds) << "the recording ends too soon after Music off";

    // Up to Music off the music plays on, second by second, with and without the effects.
    for (double at = start.at + 0.5; at + 1.0 < *allOff; at += 1.0) {
        Match m = BestMatch(run, Segment(music, at - start.at, 1.0, true), at - 0.002, at + 0.002);
        EXPECT_GT(m.score, MATCH) << "the music is not playing at " << at << " s (match " << m.score << ")";
    }

    // The clicks: the one before Sound off is heard; the ones after it are not, beside the music.
    const std::vector<double> clicks = SoundsAt(run, "Click", "play");
    ASSERT_EQ(clicks.size(), 5u) << "one click a press";
    Match heard = BestMatch(run, Segment(click, 0, click.length(), false), clicks[0] - EARLY, clicks[0] + LATE);
    EXPECT_GT(heard.score, MATCH) << "the first click was not heard";
    for (size_t i = 2; i < clicks.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i));
        if (clicks[i] + click.length() + LATE > *allOff) continue;  // Music off's own click, muted with all
        const float beside = PeakBeside(run, music, start.at, clicks[i] - EARLY, clicks[i] + click.length() + LATE);
        EXPECT_LT(beside, SILENT_PEAK) << "a click heard after Sound off";
        std::printf("click at %.3f s after Sound off: peak beside the music %.5f\n", clicks[i], beside);
    }

    // After Music off: nothing at all.
    const float after = PeakIn(run, *allOff + MUTE_LAG, run.seconds - 0.05);
    EXPECT_LT(after, SILENT_PEAK) << "still heard after Music off";
    std::printf("after Music off at %.3f s: peak %.5f; before it: %.3f\n", *allOff, after,
                PeakIn(run, *allOff - 1.0, *allOff));

    // The same data folder again, opening the panel: both switches are still off, from the start.
    SwitchRun again;
    Recorded(again, "second", "{\"t\":1.0,\"press\":\"settingButton\"}\n");
    if (!Usable(again)) return;
    EXPECT_TRUE(SoundAt(again, "effects", "mute")) << "Sound came back on";
    EXPECT_TRUE(SoundAt(again, "all", "mute")) << "Music came back on";
    EXPECT_TRUE(SoundAt(again, "Music", "play")) << "the music runs, silently";
    EXPECT_LT(PeakIn(again, 0, again.seconds), SILENT_PEAK) << "heard something after a restart with everything off";
}

}  // namespace
