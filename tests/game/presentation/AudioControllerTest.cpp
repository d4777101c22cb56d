/*
 * Drives AudioController by sound name on a silent audio device and checks the channels it makes,
 * their playback state and the requests it traces. MakeController passes a JSON table through the
 * registered reader of the "sounds" field, then runs one frame so that the entries get their
 * AudioSource channels. After that, tests call the controller and let frames move playback time
 * on. The fixture collects the "sound" trace events along the way, so a test can compare what was
 * asked for with what is playing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ComponentRegistry.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/SoundBank.h"
#include "support/EngineTest.h"

using engine::AudioSource;
using engine::LogLevel;

namespace {

// The least a field reader needs. It finds no objects and drops deferred work, so it suits only
// tables that refer to nothing else in a scene. A refused table leaves its reason in the inherited
// error member.
struct Bind : engine::BindContext {
    engine::GameObject* FindById(const std::string&) const override { return nullptr; }
    void Defer(std::function<bool(engine::BindContext&)>) override {}
};

// The table as the main scene writes it.
const char* const TABLE = R"([
  {"name":"Click","clip":"Click","volume":1,"pitch":1,"loop":false,"playOnAwake":false},
  {"name":"CarStart","clip":"CarStart","volume":0.8,"pitch":1,"loop":false,"playOnAwake":false},
  {"name":"CarIdle","clip":"CarIdle","volume":0.6,"pitch":1,"loop":true,"playOnAwake":false},
  {"name":"CarGo","clip":"CarGo","volume":0.7,"pitch":1.1,"loop":true,"playOnAwake":false},
  {"name":"Success","clip":"Success","volume":1,"pitch":1,"loop":false,"playOnAwake":false},
  {"name":"Fail","clip":"Fail","volume":1,"pitch":1,"loop":false,"playOnAwake":false},
  {"name":"Break","clip":"Break","volume":1,"pitch":1,"loop":false,"playOnAwake":false},
  {"name":"BuckleUp","clip":"BuckleUp","volume":1,"pitch":1,"loop":false,"playOnAwake":false}
])";

class AudioControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::AudioDevice::ResetForTests();  // headless: silent, state tracked
        engine::Trace::SetListener([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "sound") soundEvents.push_back(j);
        });
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::AudioDevice::ResetForTests();
    }

    // A controller filled from scene data, started (channels made) by one frame.
    AudioController* MakeController(const char* table = TABLE) {
        auto* go = engine::GameObject::Create("Audio");
        auto* controller = go->AddComponent<AudioController>();
        Bind ctx;
        const auto* type = engine::ComponentRegistry::Get().Find("AudioController");
        EXPECT_TRUE(type);
        EXPECT_TRUE(type->fields.at("sounds")(*controller, nlohmann::json::parse(table), ctx)) << ctx.error;
        // Channels are made at the controller's start, so a source read before this frame could
        // still be empty.
        Frames(1);
        return controller;
    }
    // The name must be in the table and its channel made, because the result of Find is used
    // without a check.
    AudioSource* Source(AudioController* c, const std::string& name) { return c->Find(name)->source.Get(); }

    // Parsed "sound" events in the order they were traced. Tests index from either end, so any
    // extra request shifts the positions.
    std::vector<nlohmann::json> soundEvents;
};

TEST_F(AudioControllerTest, StartGivesEveryEntryItsOwnConfiguredChannel) {
    AudioController* c = MakeController();
    auto channels = c->gameObject().GetComponents<AudioSource>();
    ASSERT_EQ(channels.size(), 8u);
    for (size_t i = 0; i < c->sounds.size(); ++i) {
        const Sound& s = c->sounds[i];
        ASSERT_TRUE(s.source) << s.name;
        EXPECT_EQ(s.source.Get(), channels[i]) << "channels follow table order";
        // Looking the clip up by the entry's name works because every row of TABLE uses the same
        // word for name and clip.
        EXPECT_EQ(s.source->clip(), SoundBank::Get(s.name)) << s.name;
        EXPECT_FLOAT_EQ(s.source->volume(), s.volume);
        EXPECT_FLOAT_EQ(s.source->pitch(), s.pitch);
        EXPECT_EQ(s.source->loop(), s.loop);
        EXPECT_FALSE(s.source->isPlaying()) << s.name;
    }
    // The loop compares channels with the parsed entries, so a value lost in parsing would match
    // on both sides. These two are checked against the table text instead.
    EXPECT_FLOAT_EQ(Source(c, "CarGo")->pitch(), 1.1f);
    EXPECT_TRUE(Source(c, "CarIdle")->loop());
}

TEST_F(AudioControllerTest, PlayingASoundThatIsPlayingRestartsIt) {
    AudioController* c = MakeController();
    c->Play("Fail");
    RunSeconds(0.5);
    // The Fail clip lasts at least 0.6 s, so it is still running here and the second Play really
    // interrupts it.
    ASSERT_NEAR(Source(c, "Fail")->time(), 0.5f, 0.02f);
    c->Play("Fail");
    EXPECT_TRUE(Source(c, "Fail")->isPlaying());
    EXPECT_NEAR(Source(c, "Fail")->time(), 0.0f, 1e-4f);
}

TEST_F(AudioControllerTest, CarIdleStoppedWithinItsDelayIsNeverHeard) {
    AudioController* c = MakeController();
    c->Play("CarStart");
    c->Play("CarIdle", 1.8f);
    // Stops 0.1 s before the idle loop is due at 1.8 s, while its start is still pending.
    RunSeconds(1.7);
    c->Stop("CarIdle");
    c->Stop("CarStart");
    bool heard = false;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        // Gathers over all 120 frames, so even a short start that ended again before the last
        // frame would count.
        heard |= Source(c, "CarIdle")->isPlaying();
    }
    EXPECT_FALSE(heard);
    EXPECT_FALSE(Source(c, "CarIdle")->isDelayed());
}

TEST_F(AudioControllerTest, CarIdleStartsAfterItsDelayAndLoopsUntilStopped) {
    AudioController* c = MakeController();
    c->Play("CarIdle", 1.8f);
    RunSeconds(1.75);
    EXPECT_FALSE(Source(c, "CarIdle")->isPlaying());
    RunSeconds(0.1);
    EXPECT_TRUE(Source(c, "CarIdle")->isPlaying());
    // Longer than the clip, which is at most 3 s, so still playing here means that it has wrapped
    // at least once.
    RunSeconds(5);
    EXPECT_TRUE(Source(c, "CarIdle")->isPlaying());
    c->Stop("CarIdle");
    EXPECT_FALSE(Source(c, "CarIdle")->isPlaying());
}

TEST_F(AudioControllerTest, MuteReachesEveryChannelAndPlaybackGoesOnSilently) {
    AudioController* c = MakeController();
    c->Play("CarGo");
    c->MuteSound(true);
    for (const Sound& s : c->sounds) EXPECT_TRUE(s.source->mute()) << s.name;
    EXPECT_TRUE(Source(c, "CarGo")->isPlaying());
    c->Play("Break");  // effects start too, silently
    EXPECT_TRUE(Source(c, "Break")->isPlaying());
    // Muting must not pause: the loop has to be running after a second of silence, so that
    // unmuting needs no new Play.
    RunSeconds(1);
    EXPECT_TRUE(Source(c, "CarGo")->isPlaying());
    c->MuteSound(false);
    for (const Sound& s : c->sounds) EXPECT_FALSE(s.source->mute()) << s.name;
    EXPECT_TRUE(Source(c, "CarGo")->isPlaying());
    c->MuteMusic();  // changes nothing
    for (const Sound& s : c->sounds) EXPECT_FALSE(s.source->mute()) << s.name;
}

TEST_F(AudioControllerTest, TheMusicEntryIsLeftAloneByTheEffectsSwitchAndCarriedOnByEachLobby) {
    // Members left out of a row take their defaults; only the Music row sets the flag that keeps
    // it out of the effects switch.
    AudioController* c = MakeController(R"([
      {"name":"Click","clip":"Click"},
      {"name":"CarGo","clip":"CarGo","loop":true},
      {"name":"Music","clip":"Music","volume":0.5,"loop":true,"music":true}
    ])");
    ASSERT_TRUE(c->Find("Music")->music);
    EXPECT_FALSE(c->Find("CarGo")->music);
    c->PlayMusic();
    c->Play("CarGo");
    RunSeconds(1);
    const float at = Source(c, "Music")->time();
    c->PlayMusic();  // the next lobby: already playing, so it goes on where it is
    EXPECT_FLOAT_EQ(Source(c, "Music")->time(), at);

    // Mutes combine: a channel is heard only while neither has it muted.
    struct Case {
        bool effects, all;
        bool clickMuted, musicMuted;
    };
    // An effect is muted when either switch is on, the music only when "all" is. With effects on
    // and all off, Click is muted and Music is not; the last row turns both off and must clear
    // every mute.
    const Case cases[] = {{true, false, true, false}, {true, true, true, true}, {false, true, true, true},
                          {false, false, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.effects) + std::to_string(k.all));
        c->MuteEffects(k.effects);
        c->MuteSound(k.all);
        EXPECT_EQ(Source(c, "Click")->mute(), k.clickMuted);
        EXPECT_EQ(Source(c, "CarGo")->mute(), k.clickMuted);
        EXPECT_EQ(Source(c, "Music")->mute(), k.musicMuted);
        EXPECT_TRUE(Source(c, "Music")->isPlaying());
    }
    // MuteSound is the later call in each round, so its event comes last and the one from
    // MuteEffects just before it.
    EXPECT_EQ(soundEvents.back()["name"], "all");
    EXPECT_EQ(soundEvents[soundEvents.size() - 2]["name"], "effects");
}

TEST_F(AudioControllerTest, UnknownNamesAreIgnoredWithAWarning) {
    AudioController* c = MakeController();
    c->Play("Click");
    engine::LogCapture log;
    // Drops the event of the Click request above, so the list stays empty only if the unknown
    // names trace nothing.
    soundEvents.clear();
    c->Play("click");  // names are case-sensitive
    c->Play("Horn", 1.0f);
    // An empty name is looked up like any other and gives the third warning.
    c->Stop("");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound named 'click'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound named 'Horn'"));
    EXPECT_TRUE(soundEvents.empty());
    EXPECT_TRUE(Source(c, "Click")->isPlaying()) << "other sounds are left alone";
}

TEST_F(AudioControllerTest, TheFirstEntryOfADuplicatedNameIsUsed) {
    AudioController* c = MakeController(R"([{"name":"Hit","clip":"Break"},{"name":"Hit","clip":"Click"}])");
    c->Play("Hit");
    // Two rows share the name but have separate channels, so the index shows which one the lookup
    // chose.
    EXPECT_TRUE(c->sounds[0].source->isPlaying());
    EXPECT_FALSE(c->sounds[1].source->isPlaying());
}

TEST_F(AudioControllerTest, EveryRequestIsTraced) {
    AudioController* c = MakeController();
    c->Play("Click");
    c->Play("CarIdle", 1.8f);
    c->Stop("CarIdle");
    c->MuteSound(true);
    c->MuteSound(false);
    ASSERT_EQ(soundEvents.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"Click", "play"}, {"CarIdle", "play_delayed"}, {"CarIdle", "stop"}, {"all", "mute"}, {"all", "unmute"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(soundEvents[i]["name"], expected[i].first) << i;
        EXPECT_EQ(soundEvents[i]["action"], expected[i].second) << i;
    }
    // The delay passes through a float, and 1.8f differs from the double 1.8 by about 5e-8, so an
    // exact comparison would fail.
    EXPECT_NEAR(soundEvents[1]["delay"].get<double>(), 1.8, 1e-6);
}

TEST_F(AudioControllerTest, ASoundAskedForBeforeStartStillPlays) {
    auto* go = engine::GameObject::Create("Audio");
    auto* c = go->AddComponent<AudioController>();
    // The entry is added directly, without the reader or a frame, so it has a clip but no channel
    // yet.
    c->sounds.push_back(Sound{"Click", SoundBank::Get("Click")});
    c->Play("Click");  // the controller has not had its first frame yet
    // Play had to make the channel itself; the frame below then has to find it and keep it.
    ASSERT_TRUE(c->sounds[0].source);
    EXPECT_TRUE(c->sounds[0].source->isPlaying());
    Frames(1);
    EXPECT_EQ(go->GetComponents<AudioSource>().size(), 1u) << "Start must not add a second channel";
}

TEST_F(AudioControllerTest, BadTablesAreRefusedWithTheReason) {
    struct Case {
        const char* table;
        const char* reason;
    } cases[] = {
        {R"([{"name":"X","clip":"Kaboom"}])", "unknown sound clip 'Kaboom'"},
        {R"([{"name":"X","clip":"Click","volume":"loud"}])", "volume"},
        {R"([{"clip":"Click"}])", "needs a name"},
        {R"([{"name":"X","colume":1}])", "unknown member 'colume'"},
        {R"({"name":"X"})", "expected an array"},
    };
    auto* go = engine::GameObject::Create("Audio");
    auto* c = go->AddComponent<AudioController>();
    const auto* type = engine::ComponentRegistry::Get().Find("AudioController");
    for (const Case& k : cases) {
        // A new context for each row, so that an error left by an earlier table cannot satisfy the
        // search below.
        Bind ctx;
        EXPECT_FALSE(type->fields.at("sounds")(*c, nlohmann::json::parse(k.table), ctx)) << k.table;
        // The reason is only a fragment of the message: for the "loud" row it is enough that the
        // text names the volume member.
        EXPECT_NE(ctx.error.find(k.reason), std::string::npos) << k.table << " -> " << ctx.error;
    }
}

TEST_F(AudioControllerTest, ItIsTheProcessWideSingleton) {
    AudioController* c = MakeController();
    EXPECT_EQ(AudioController::Instance(), c);
}

}  // namespace
