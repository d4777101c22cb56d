#include <AL/al.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioSource;
using engine::LogLevel;

namespace {

// Device tests in this program use OpenAL Soft's null driver: a real device that plays into nothing,
// so no sound card is needed. It must be chosen before OpenAL first initialises.
const bool _nullDriver = [] {
    // The last argument overwrites a value already in the environment, so a machine's own driver
    // setting cannot bring real hardware into the tests.
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

// Makes a sine at half amplitude. The sample count is truncated, so 0.5 s gives 22050 samples, and
// a step of 0.06 radians per sample at 44100 Hz is a tone of about 421 Hz.
std::shared_ptr<const AudioClip> Tone(float seconds, const std::string& name = "tone") {
    std::vector<float> samples(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.06f);
    return AudioClip::Create(name, std::move(samples), 44100);
}

// Starts a test from a reset audio device. Tests may clear isHeadless themselves; TearDown sets it
// again so that the next test does not inherit a device.
class AudioSourceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioDevice::ResetForTests();
    }
    void TearDown() override {
        // The base teardown comes before the device reset, so nothing it cleans up meets a device
        // that has already been reset.
        EngineTest::TearDown();
        AudioDevice::ResetForTests();
        engine::Application::isHeadless = true;
    }
    // Builds a game object with one source on it. A null clip may be passed, which the test for
    // playing without a clip relies on.
    AudioSource* MakeSource(std::shared_ptr<const AudioClip> clip, bool loop = false) {
        auto* go = engine::GameObject::Create("speaker");
        auto* source = go->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetLoop(loop);
        return source;
    }
};

// ---- No sound device: everything is tracked, nothing is heard -------------------------------------

TEST_F(AudioSourceTest, WithoutDeviceClipEndsFollowTheGameClockAndLoopsKeepGoing) {
    AudioSource* once = MakeSource(Tone(0.5f));
    AudioSource* looped = MakeSource(Tone(0.5f), true);
    once->Play();
    looped->Play();
    EXPECT_FALSE(once->HasDevice());
    EXPECT_TRUE(once->isPlaying());
    // The checks at 0.4 s allow 0.02 s of error, slightly more than one frame of 1/60 s, because
    // the clock moves in whole frames.
    RunSeconds(0.4);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.4f, 0.02f);
    // The total of 0.6 s is past the 0.5 s clip: the single play has ended, while the loop stands
    // at 0.6 - 0.5 = 0.1 s.
    RunSeconds(0.2);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.1f, 0.02f);  // wrapped around
}

TEST_F(AudioSourceTest, PitchChangesHowFastTheClipEnds) {
    AudioSource* fast = MakeSource(Tone(1.0f));
    // At pitch 2 the 1 s clip lasts 0.5 s of game time, so the checks at 0.45 s and 0.55 s lie on
    // either side of its end.
    fast->SetPitch(2.0f);
    fast->Play();
    RunSeconds(0.45);
    EXPECT_TRUE(fast->isPlaying());
    RunSeconds(0.1);
    EXPECT_FALSE(fast->isPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsFromTheBeginning) {
    AudioSource* source = MakeSource(Tone(1.0f));
    source->Play();
    RunSeconds(0.6);
    ASSERT_NEAR(source->time(), 0.6f, 0.02f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, 1e-4f);
    // Without the restart the source would have reached 1.2 s, beyond the 1 s clip, and would have
    // stopped.
    RunSeconds(0.6);
    EXPECT_TRUE(source->isPlaying()) << "the restart must run the whole clip again";
}

TEST_F(AudioSourceTest, DelayedPlayStartsOnTimeAndStopCancelsIt) {
    AudioSource* delayed = MakeSource(Tone(1.0f));
    AudioSource* cancelled = MakeSource(Tone(1.0f));
    delayed->PlayDelayed(1.8f);
    cancelled->PlayDelayed(1.8f);
    EXPECT_TRUE(delayed->isDelayed());
    EXPECT_FALSE(delayed->isPlaying());
    RunSeconds(1.0);
    cancelled->Stop();
    EXPECT_FALSE(cancelled->isDelayed());
    bool cancelledEverPlayed = false;
    double startedAt = -1;
    // 180 frames of 1/60 s are 3 s, from 1.0 s to 4.0 s. A cancelled sound that started anyway at
    // 1.8 s would be over by 2.8 s, so its state is collected on each frame instead of being read
    // once at the end.
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        cancelledEverPlayed |= cancelled->isPlaying();
        // The value -1 means not started yet, so the first playing frame is recorded and later
        // ones leave it alone.
        if (startedAt < 0 && delayed->isPlaying()) startedAt = engine::Time::timeAsDouble;
    }
    EXPECT_FALSE(cancelledEverPlayed);
    // A start can fall up to one frame after its due time, and the extra 1e-6 absorbs rounding. A
    // source that never started leaves -1 and fails here too.
    EXPECT_NEAR(startedAt, 1.8, 1.0 / 60 + 1e-6);
}

TEST_F(AudioSourceTest, PlayDuringTheDelayPlaysAtOnceAndOnlyOnce) {
    AudioSource* source = MakeSource(Tone(1.0f));
    source->PlayDelayed(0.5f);
    RunSeconds(0.2);
    // Play has to drop the pending start as well. If the start due at 0.5 s survived, it would
    // restart the clip and leave its time near 0.1 s instead of 0.4 s.
    source->Play();
    EXPECT_FALSE(source->isDelayed());
    RunSeconds(0.4);  // past the old due time: no second restart
    EXPECT_NEAR(source->time(), 0.4f, 0.02f);
}

TEST_F(AudioSourceTest, MutedSourcesKeepPlayingAndRestartingSilently) {
    AudioSource* source = MakeSource(Tone(1.0f));
    // Mute is set before Play to show that it affects loudness alone: the position still advances
    // and the clip still counts as playing.
    source->SetMute(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    RunSeconds(0.5);
    EXPECT_TRUE(source->mute());
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
    source->SetMute(false);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
    auto* go = engine::GameObject::Create("speaker");
    // The object is inactive while it is set up, so the clip and the play-on-awake flag are both
    // in place when activation starts the sound.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(Tone(1.0f));
    source->SetPlayOnAwake(true);
    EXPECT_FALSE(source->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    // Leaves a start pending, so that deactivating has to cancel it as well as stop playback.
    source->PlayDelayed(0.3f);
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->isDelayed());
}

TEST_F(AudioSourceTest, SettingsAreClampedToWhatADeviceAccepts) {
    AudioSource* source = MakeSource(Tone(0.1f));
    // One input goes to both setters because their ranges differ: volume is held to 0..1 and pitch
    // to 0.01..3, so -1 becomes 0 and 0.01. NaN compares false with everything and would slip
    // through a plain clamp, hence its own row, where both settings become 1.
    struct Case {
        float in, volume, pitch;
    } cases[] = {{-1, 0, 0.01f}, {0.5f, 0.5f, 0.5f}, {3, 1, 3}, {std::nanf(""), 1, 1}};
    for (const Case& c : cases) {
        source->SetVolume(c.in);
        source->SetPitch(c.in);
        EXPECT_FLOAT_EQ(source->volume(), c.volume) << c.in;
        EXPECT_FLOAT_EQ(source->pitch(), c.pitch) << c.in;
    }
}

TEST_F(AudioSourceTest, HeadlessRunWarnsExactlyOnceForAnyNumberOfSounds) {
    // Capturing begins before the first Play, so the one warning of the run is counted wherever it
    // is raised.
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        AudioSource* source = MakeSource(Tone(0.2f));
        source->Play();
        source->SetMute(true);
        source->Stop();
    }
    Frames(10);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
    EXPECT_FALSE(AudioDevice::Available());
}

TEST_F(AudioSourceTest, ADeviceThatCannotBeOpenedWarnsOnceAndStateIsStillTracked) {
    engine::Application::isHeadless = false;
    // With headless off, the unknown device name makes the opening itself fail, which has a
    // warning text of its own.
    AudioDevice::ResetForTests("no such device");
    engine::LogCapture log;
    AudioSource* a = MakeSource(Tone(0.3f));
    AudioSource* b = MakeSource(Tone(0.3f), true);
    a->Play();
    b->PlayDelayed(0.1f);
    a->SetMute(true);
    // At 0.2 s the 0.3 s clip is still running and the delayed loop has been going since 0.1 s. At
    // 0.4 s the clip has ended.
    RunSeconds(0.2);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(a->mute());
    EXPECT_TRUE(b->isPlaying());
    RunSeconds(0.2);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device could be opened"));
}

TEST_F(AudioSourceTest, PlayWithoutAClipWarnsAndDoesNotPlay) {
    AudioSource* source = MakeSource(nullptr);
    engine::LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "without a clip"));
}

// ---- A real OpenAL device (null driver) ---------------------------------------------------------

class AudioDeviceTest : public AudioSourceTest {
protected:
    void SetUp() override {
        AudioSourceTest::SetUp();
        // Headless must be off before Available() is asked, because a headless run reports no
        // device. The second reset discards any device state from the base SetUp, and a skip
        // raised here keeps the test body from running.
        engine::Application::isHeadless = false;
        AudioDevice::ResetForTests();
        if (!AudioDevice::Available()) GTEST_SKIP() << "OpenAL null driver not available";
    }
    // The device plays in real time, so these tests have to wait for the wall clock instead of
    // running game frames.
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(AudioDeviceTest, SourcesPlayOnTheDeviceAndRestartFromTheStart) {
    AudioSource* source = MakeSource(Tone(2.0f));
    source->Play();
    ASSERT_TRUE(source->HasDevice());
    EXPECT_TRUE(source->isPlaying());
    Sleep(250);
    // Far less than the 250 ms waited, which leaves room for a device that starts late.
    EXPECT_GT(source->time(), 0.1f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.1f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioDeviceTest, TheEndOfAShortClipIsNoticed) {
    AudioSource* source = MakeSource(Tone(0.05f));
    source->Play();
    Sleep(300);
    // The device has long finished the 50 ms clip; the frame lets the engine catch up with it
    // before the check.
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioDeviceTest, SettingsReachTheOpenALSourceAndMuteSilencesIt) {
    AudioSource* source = MakeSource(Tone(1.0f), true);
    source->SetVolume(0.4f);
    source->SetPitch(1.5f);
    source->Play();
    const ALuint id = source->SourceId();
    ASSERT_NE(id, 0u);
    ALint looping = 0, state = 0;
    // Neither setting can be negative, so a query that fails and writes nothing is caught by the
    // comparisons below.
    ALfloat gain = -1, pitch = -1;
    alGetSourcei(id, AL_LOOPING, &looping);
    alGetSourcef(id, AL_GAIN, &gain);
    alGetSourcef(id, AL_PITCH, &pitch);
    EXPECT_EQ(looping, AL_TRUE);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    // Mute takes the gain to 0 but leaves the source playing, so the clip keeps its place, and
    // unmuting brings back the 0.4 set earlier.
    source->SetMute(true);
    alGetSourcef(id, AL_GAIN, &gain);
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    EXPECT_EQ(state, AL_PLAYING);
    source->SetMute(false);
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);
}

}  // namespace

// ---- Synthesised clips: rendered when needed, once ---------------------------------------------------

namespace {
// Counts how often the samples are made. The counter is atomic because a worker thread may run the
// callback, and it is held by reference, so it has to outlive the rendering.
std::shared_ptr<const AudioClip> Rendered(std::atomic<int>& renders, float seconds) {
    return AudioClip::CreateRendered("synth", [&renders, seconds] {
        ++renders;
        return std::vector<float>(static_cast<size_t>(seconds * 44100), 0.25f);
    }, 44100);
}
}  // namespace

TEST_F(AudioSourceTest, HeadlessRunsNeverRenderASynthesisedClipNobodyListensTo) {
    std::atomic<int> renders = 0;
    AudioSource* source = MakeSource(Rendered(renders, 0.5f));
    source->Play();
    RunSeconds(1.0);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(source->isPlaying()) << "with no known length it plays until stopped";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Asking for the samples renders them, once; from then on the clip ends by itself.
    EXPECT_FLOAT_EQ(source->clip()->length(), 0.5f);
    // The length query above and this one share a single render: 0.5 s x 44100 = 22050 samples,
    // with the counter at 1.
    EXPECT_EQ(source->clip()->Data().size(), 22050u);
    EXPECT_EQ(renders, 1);
    source->Play();
    RunSeconds(0.6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, WithSoundTheClipIsRenderedAheadOnAWorkerAndPlaysFromItsSamples) {
    // Headless has to be off before the clip is made, since a headless run renders nothing ahead.
    engine::Application::isHeadless = false;
    std::atomic<int> renders = 0;
    AudioSource* source = MakeSource(Rendered(renders, 0.3f));
    // Nobody asks for the samples: the worker renders them anyway.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a worker that never delivers into a failed check instead of a test that
    // hangs.
    while (!source->clip()->HasSamples() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(source->clip()->HasSamples());
    // Repeats the float product and truncation used in Rendered, so rounding cannot make the two
    // counts differ.
    EXPECT_EQ(source->clip()->samples(), static_cast<int>(0.3f * 44100));
    source->Play();
    // The buffer is asked for just when a device exists, so the test also passes on a machine
    // without OpenAL.
    if (source->HasDevice()) {
        EXPECT_NE(source->clip()->Buffer(), 0u);
    }
    EXPECT_EQ(renders, 1);
}

namespace {
// A synthesised clip whose rendering waits until the test lets it finish.
struct HeldRender {
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex and never set back. The wait tests it as its condition, so a release
    // that comes before the worker arrives still counts and a spurious wake-up does not.
    bool go = false;
    std::shared_ptr<const AudioClip> Clip(float seconds) {
        // The callback uses this object's mutex and flag from the worker thread, so the HeldRender
        // must stay alive until the render has finished.
        return AudioClip::CreateRendered("held", [this, seconds] {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return go; });
            return std::vector<float>(static_cast<size_t>(seconds * 44100), 0.25f);
        }, 44100);
    }
    void Release() {
        std::lock_guard lock(mutex);
        go = true;
        released.notify_all();
    }
};
}  // namespace

// Playing a sound whose samples are still being rendered never waits for them: it counts as playing
// at once and is heard as soon as the worker is done; stopped meanwhile, it stays silent.
TEST_F(AudioDeviceTest, PlayingAClipStillBeingRenderedDoesNotWaitAndStartsWhenItIsReady) {
    HeldRender held;
    AudioSource* music = MakeSource(held.Clip(1.0f), true);
    // Both sources share one clip, so the same finished render reaches a source that should start
    // and one that should stay silent.
    AudioSource* stopped = MakeSource(music->clip());
    music->Play();  // would block here if the main thread waited for the render
    stopped->Play();
    stopped->Stop();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(stopped->isPlaying());
    ALint state = 0;
    alGetSourcei(music->SourceId(), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING) << "nothing to hear before the samples exist";
    held.Release();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Frames run inside the loop so that the engine can start the source once the samples arrive.
    do {
        Frames(1);
        alGetSourcei(music->SourceId(), AL_SOURCE_STATE, &state);
    } while (state != AL_PLAYING && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_TRUE(music->isPlaying());
    ALint buffer = 0;
    alGetSourcei(music->SourceId(), AL_BUFFER, &buffer);
    EXPECT_EQ(static_cast<ALuint>(buffer), music->clip()->Buffer());
    EXPECT_FALSE(stopped->isPlaying());
    alGetSourcei(stopped->SourceId(), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

// ---- Without worker threads (the browser build's way) -----------------------------------------

namespace {
// Switches worker threads off for one test.
struct NoWorkerThreads {
    bool before = AudioClip::WorkerThreads();
    NoWorkerThreads() { AudioClip::SetWorkerThreads(false); }
    ~NoWorkerThreads() { AudioClip::SetWorkerThreads(before); }
};

// A clip of `pieces` pieces, each taking at least `pieceMs` and writing one sample, recording the
// pieces in the order they were made.
std::shared_ptr<const AudioClip> Pieces(const std::string& name, size_t pieces, std::vector<std::string>& log,
                                        int pieceMs = 0) {
    return AudioClip::CreateInPieces(
        name,
        [name, pieces, &log, pieceMs] {
            auto samples = std::make_shared<std::vector<float>>();
            return engine::ClipRendering{pieces,
                                         [name, samples, &log, pieceMs](size_t piece) {
                                             if (pieceMs)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(pieceMs));
                                             log.push_back(name + std::to_string(piece));
                                             samples->push_back(0.1f * static_cast<float>(piece + 1));
                                         },
                                         [name, samples, &log] {
                                             log.push_back(name + " done");
                                             return std::move(*samples);
                                         }};
        },
        44100);
}
}  // namespace

// Made at the ends of frames, a piece at a time: the clip a source asks to play goes first, the samples
// come only once every piece and the finish are done, and a clip needed at once is finished at once.
TEST(AudioClipInPieces, WithoutWorkerThreadsClipsAreMadeAPieceAtATimeTheLatestAskedForFirst) {
    NoWorkerThreads noThreads;
    std::vector<std::string> log;
    auto music = Pieces("m", 3, log);
    auto click = Pieces("c", 1, log);
    auto spare = Pieces("s", 2, log);
    music->Prepare();
    click->Prepare();
    music->Prepare();  // asked for again (a source plays it): back in front
    EXPECT_TRUE(log.empty()) << "nothing is made before the end of a frame";
    const std::vector<std::string> order = {"m0", "m1", "m2", "m done", "c0", "c done"};
    for (size_t step = 0; step < order.size(); ++step) {
        AudioClip::RenderPrepared(0);  // no time to spare: one piece
        ASSERT_EQ(log.size(), step + 1);
        EXPECT_EQ(log.back(), order[step]);
        EXPECT_EQ(music->HasSamples(), step >= 3) << "after " << order[step];
    }
    EXPECT_TRUE(click->HasSamples());
    EXPECT_EQ(music->Data(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // One begun and then needed at once is finished there; the queue forgets it.
    spare->Prepare();
    AudioClip::RenderPrepared(0);
    EXPECT_EQ(spare->samples(), 2);
    EXPECT_EQ(log.back(), "s done");
    const size_t made = log.size();
    AudioClip::RenderPrepared(1.0);
    EXPECT_EQ(log.size(), made);
    // A clip freed while it waits leaves the queue; time to spare makes the rest in one go.
    auto gone = Pieces("g", 2, log);
    auto kept = Pieces("k", 2, log);
    kept->Prepare();
    gone->Prepare();
    gone.reset();
    AudioClip::RenderPrepared(60.0);
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(made), log.end()),
              (std::vector<std::string>{"k0", "k1", "k done"}));
}

// With a device and no worker threads a long clip is played while it is still being made: every
// frame makes one piece that takes longer than the frame's share, and the sound starts once it is done.
TEST_F(AudioDeviceTest, WithoutWorkerThreadsALongClipIsMadeOverSeveralFramesAndThenPlays) {
    NoWorkerThreads noThreads;
    std::vector<std::string> log;
    const int pieceMs = static_cast<int>(engine::AudioSystem::RENDER_SECONDS_PER_FRAME * 1000) + 1;
    AudioSource* music = MakeSource(Pieces("m", 4, log, pieceMs), true);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    for (int frame = 1; frame <= 4; ++frame) {
        Frames(1);
        EXPECT_EQ(log.size(), static_cast<size_t>(frame)) << "one piece a frame";
    }
    ALint state = 0;
    alGetSourcei(music->SourceId(), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING) << "nothing to hear before the samples exist";
    Frames(1);  // the finish, and the source starts on the same frame
    EXPECT_EQ(log.back(), "m done");
    alGetSourcei(music->SourceId(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_TRUE(music->isPlaying());
}
