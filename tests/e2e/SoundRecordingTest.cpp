// Records the game's sounds through OpenAL Soft's wave driver and checks what was heard.
// OpenAL reads its driver settings once per process, so the recording runs in a child process:
// this same test program, started with the wave driver configured and only its helper selected
// (HelperProcess tests run only when named, see tests/support/TestMain.cpp).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/GameObject.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/SoundBank.h"

// RunChild builds the child's environment from this list.
extern char** environ;

namespace {

// Carries the path of the timeline file from the parent test to the child.
const char* const TIMELINE_ENV = "HAUL_SOUND_TIMELINE";
// Must stay longer than the margins cut from each silence below: 0.2 s after a sound and 0.05 s
// before the next leave about 0.35 s to measure.
constexpr double GAP = 0.6;         // silence between two sounds
// Must exceed the 0.3 s by which the loop check looks back from the end.
constexpr double LOOP_PLAY = 1.2;   // how long the loops are left running

// One line of the timeline file. The fields are separated by spaces and read with >>, so a sound's
// name must not contain any.
struct Played {
    std::string name;
    double start = 0, end = 0;  // seconds since the device opened
};

// The child: plays each sound through the sound table in real time and writes when it did.
TEST(HelperProcess, SoundRecordingPlaysEachSoundInTurn) {
    const char* timelinePath = std::getenv(TIMELINE_ENV);
    ASSERT_TRUE(timelinePath) << "started by SoundRecording.EverySoundIsHeardWhereItPlays, which sets " << TIMELINE_ENV;
    using Clock = std::chrono::steady_clock;
    engine::Engine::Get().Reset();
    engine::Application::isHeadless = false;
    engine::AudioDevice::ResetForTests();
    ASSERT_TRUE(engine::AudioDevice::Available()) << "the wave driver did not open";
    // Zero of the timeline. It is taken right after the device opens, so that these times line up
    // with positions in the recording.
    const auto opened = Clock::now();
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    // Runs frames until the wall clock has moved on by the given time. Even a tiny duration runs
    // at least one frame, barring a clock that has already passed it.
    auto runFor = [&](double seconds) {
        const double until = since() + seconds;
        while (since() < until) {
            engine::Engine::Get().Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };

    auto* go = engine::GameObject::Create("Audio");
    auto* controller = go->AddComponent<AudioController>();
    for (const std::string& name : SoundBank::Names())
        controller->sounds.push_back(Sound{name, SoundBank::Get(name), 1.0f, 1.0f, SoundBank::IsLoop(name), false});
    // Gives the recording a stretch of silence before the first sound, which the parent measures.
    runFor(0.3);

    std::ofstream timeline(timelinePath);
    for (const Sound& s : controller->sounds) {
        // Taken before Play, while the end is taken after the sound stops, so the written span
        // encloses the whole sound.
        const double start = since();
        controller->Play(s.name);
        if (s.loop) {
            runFor(LOOP_PLAY);
            controller->Stop(s.name);
        } else {
            while (s.source->isPlaying()) runFor(0.01);
        }
        timeline << s.name << ' ' << start << ' ' << since() << '\n';
        runFor(GAP);
    }
    timeline.close();
    engine::Engine::Get().Reset();
    engine::AudioDevice::Close();  // the wave driver completes the file header
}

// Loudest absolute sample between two times in seconds: at 44100 Hz, 0.5 to 1.0 covers samples
// 22050 up to 44100. Times before zero and beyond the recording are clamped, and an empty range
// gives 0.
float PeakIn(const std::vector<float>& s, int rate, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
    const size_t b = std::min(s.size(), static_cast<size_t>(std::max(0.0, to) * rate));
    float peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// Runs this program again with the given variables in place of inherited ones of the same name.
// Returns the child's exit code, or -1 if it could not be started or did not exit normally.
int RunChild(const std::map<std::string, std::string>& env) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        // The name is the part before the equals sign: an inherited ALSOFT_DRIVERS=null is dropped
        // when env sets ALSOFT_DRIVERS, so no variable appears twice.
        if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    // The pointers are taken only once vars is complete, because a later push_back could move the
    // strings.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    // On Linux this link leads to the running executable, whatever the working directory or the
    // name it was started by.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=HelperProcess.SoundRecordingPlaysEachSoundInTurn";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SoundRecording, EverySoundIsHeardWhereItPlays) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() / ("haulstrap-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string wavPath = (dir / "mix.wav").string();
    const std::string timelinePath = (dir / "timeline.txt").string();
    const std::string confPath = (dir / "alsoft.conf").string();
    // The temporary stream is closed at the end of the statement, so the child finds the
    // configuration fully written.
    std::ofstream(confPath) << "[wave]\nfile = " << wavPath << "\n";

    ASSERT_EQ(RunChild({{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", confPath}, {TIMELINE_ENV, timelinePath}}), 0);

    std::string error;
    auto wav = engine::ReadWav(wavPath, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->frequency, 44100);
    const std::vector<float> mix = wav->Mono();
    const int rate = wav->frequency;

    std::vector<Played> played;
    std::ifstream in(timelinePath);
    for (Played p; in >> p.name >> p.start >> p.end;) played.push_back(p);
    // Reading stops at the first incomplete line, so a timeline that was cut short shows up here
    // as a wrong count.
    ASSERT_EQ(played.size(), SoundBank::Names().size());
    ASSERT_GE(mix.size() / static_cast<double>(rate), played.back().end) << "the recording is cut short";

    EXPECT_LT(PeakIn(mix, rate, 0.0, played.front().start - 0.05), 0.002f) << "silence before the first sound";
    for (size_t i = 0; i < played.size(); ++i) {
        const Played& p = played[i];
        SCOPED_TRACE(p.name);
        // The mixer runs a few tens of milliseconds ahead or behind the wall clock.
        EXPECT_GT(PeakIn(mix, rate, p.start - 0.05, p.end + 0.1), 0.1f) << "heard";
        if (SoundBank::IsLoop(p.name)) {
            // The window lies near the end of the 1.2 s a loop is left running, so hearing only
            // its beginning is not enough.
            EXPECT_GT(PeakIn(mix, rate, p.end - 0.3, p.end - 0.1), 0.05f) << "still looping until stopped";
        }
        const double quietFrom = p.end + 0.2;
        // With a sound ending at 2.0 and the next starting at 2.6, silence is measured from 2.2 to
        // 2.55. The last sound has no successor, so its window ends 0.5 s after it, inside the gap
        // the child still runs before closing the device.
        const double quietTo = i + 1 < played.size() ? played[i + 1].start - 0.05 : quietFrom + GAP - 0.3;
        EXPECT_LT(PeakIn(mix, rate, quietFrom, quietTo), 0.002f) << "silent after it ended or was stopped";
    }
    std::error_code ec;
    // The error_code form does not throw on a file system error, so failed cleanup does not fail
    // the test.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
