// Plays level 1 in a real window (EGL offscreen, no X server) with OpenAL Soft's wave driver recording
// the mix, then checks the recording against the sound lines of the trace: every sound the trace says
// was played is found in the mix where it says (by matching the sound's own samples, so a sound hidden
// under the engine loop still counts only if it is really there; the other sounds found playing over
// it are taken out first, so how loud they happen to be there does not decide), a sound stopped early
// is cut off, a delayed sound cancelled before its time is never heard, and the mix is silent where
// nothing plays.
// The background music plays under it all: it is found like any sound, and the stretches between the
// effects must hold nothing but the music.
//
// With --levels-played 1 the game quits in the frame that plays "Success" or "Fail", leaving those
// sounds a few tens of milliseconds of recording, and the engine loop is only stopped when the player
// leaves the end screen. So the run goes on: the built-in player presses continue or retry 1.5 s after
// the end, which stops the loops, and the test closes the game (SIGTERM, which SDL takes as a window
// close) a moment later. The game runs with "--levels-played 2" only as a bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "GameProcess.h"
#include "LiveGame.h"
#include "e2e/MixRecording.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"
#include "game/presentation/SoundBank.h"

namespace {

namespace fs = std::filesystem;

constexpr double RUN_TIMEOUT = 40;       // seconds of wall clock for one level run
constexpr double AFTER_LOOP_STOP = 1.5;  // recording kept after the end screen stopped the loops
// Seconds of a sound matched against the mix. To find a sound: a one-shot's loud start, which rises
// above what plays under it, or half a second of a loop. To show a sound is not there: a full second,
// as the engine sounds are alike over short stretches (a fifth of a second of one matches another at
// up to ~0.4; a second, at ~0.1).
constexpr double ONE_SHOT_TEMPLATE = 0.2;
constexpr double LOOP_TEMPLATE = 0.5;
constexpr double ABSENCE_TEMPLATE = 1.0;
constexpr double MIN_TEMPLATE = 0.1;  // shortest stretch worth matching (unless the clip is shorter)
constexpr double EARLY = 0.06;    // how much earlier than its trace line a sound may start in the mix
constexpr double LATE = 0.15;     // ... and how much later (mixer latency ~64 ms, frame timing, margin)
constexpr double STOP_LAG = 0.15; // a stopped sound is gone this long after its stop line
constexpr double MATCH = 0.5;     // normalised correlation: the sound is there
constexpr double ABSENT = 0.25;   // ... it is not
constexpr double MAX_SEARCH = 3;  // longest stretch searched for one sound
constexpr float HEARD_PEAK = 0.02f;
constexpr float SILENT_PEAK = 0.002f;
const char* const MUSIC = "Music";

struct SoundCall {
    std::string name, action;
    double t = 0;      // trace game time
    double wall = 0;   // trace wall time
    double delay = 0;  // play_delayed
};

// One playing of a sound, in recording seconds.
struct Voice {
    std::string name;
    double from = 0, to = 0;          // where the trace puts its start (a range for a delayed start)
    std::optional<double> stoppedAt;  // the stop line that cut it
    bool cancelled = false;           // a delayed play stopped before its time
    std::optional<double> onset;      // where the mix has it start (when checked)
};

struct Recording : MixRecording {
    std::string skip;  // why there is nothing to check
    GameRun run;
    double took = 0;   // wall clock of the whole run
};

bool IsEnd(const nlohmann::json& line) {
    return line.value("event", "") == "level_state" && (line.value("state", "") == "Won" || line.value("state", "") == "Lost");
}

Recording RecordLevel(const std::string& bot, const fs::path& dir) {
    Recording rec;
    fs::create_directories(dir / "data");
    const auto started = std::chrono::steady_clock::now();
    LiveGame game({"--level", "1", "--bot", bot, "--levels-played", "2", "--seed", "1", "--data-dir", (dir / "data").string()},
                  (dir / "trace.jsonl").string(), (dir / "output.txt").string(), WaveRecordingEnv(dir));
    if (!game.Started()) {
        rec.run.output = "cannot start the game";
        return rec;
    }
    // Follow the trace: the level's end, then the end screen's stop of the engine loop.
    std::optional<double> stopAt;
    bool closing = false;
    while (game.Running() && game.Elapsed() < RUN_TIMEOUT) {
        if (!stopAt) {
            bool ended = false;
            for (auto& line : game.Trace()) {
                if (NoSoundDevice(line)) stopAt = 0;  // nothing will be recorded
                ended = ended || IsEnd(line);
                if (ended && line.value("event", "") == "sound" && line.value("name", "") == "CarGo" &&
                    line.value("action", "") == "stop")
                    stopAt = line.value("wall", 0.0) + AFTER_LOOP_STOP;
            }
        }
        if (stopAt && !closing && game.Elapsed() >= *stopAt) {
            game.Terminate();
            closing = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    rec.run = game.Wait(5);
    rec.took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::string error;
    if (!LoadMixRecording(dir, rec.run, rec, rec.skip, error) && !error.empty()) rec.run.output += "\nrecording: " + error;
    return rec;
}

std::vector<SoundCall> SoundCalls(const GameRun& run) {
    std::vector<SoundCall> calls;
    for (auto& line : run.Events("sound"))
        calls.push_back({line.value("name", ""), line.value("action", ""), line.value("t", 0.0), line.value("wall", 0.0),
                         line.value("delay", 0.0)});
    return calls;
}

// The wall time range in which the game reached game time `t`. Game time never runs ahead of the
// wall clock (a long frame is cut short, never stretched), so every trace line bounds it: one written
// at game time ti and wall wi puts t at no earlier than wi + (t - ti) if ti <= t, no later than
// wi - (ti - t) if ti >= t.
std::pair<double, double> WallAtGameTime(const GameRun& run, double t) {
    double lo = 0, hi = 1e9;
    for (auto& line : run.trace) {
        const double ti = line.value("t", 0.0), wi = line.value("wall", 0.0);
        if (ti <= t) lo = std::max(lo, wi + (t - ti));
        if (ti >= t) hi = std::min(hi, wi - (ti - t));
    }
    return {lo, std::max(lo, std::min(hi, lo + MAX_SEARCH))};
}

// Pairs each play with the stop (or the next play) of the same sound that ended it.
std::vector<Voice> Voices(const GameRun& run, double openWall) {
    std::vector<Voice> voices;
    std::map<std::string, size_t> current;  // sound -> its latest voice
    std::map<size_t, double> dueAt;         // delayed voice -> game time of its start
    for (const SoundCall& c : SoundCalls(run)) {
        const double at = c.wall - openWall;
        if (c.action == "play" || c.action == "play_delayed") {
            Voice v{c.name, at, at};
            auto it = current.find(c.name);
            if (it != current.end() && !voices[it->second].stoppedAt) voices[it->second].stoppedAt = at;
            if (c.action == "play_delayed") {
                auto [lo, hi] = WallAtGameTime(run, c.t + c.delay);
                v.from = lo - openWall;
                v.to = hi - openWall;
                dueAt[voices.size()] = c.t + c.delay;
            }
            current[c.name] = voices.size();
            voices.push_back(v);
        } else if (c.action == "stop") {
            auto it = current.find(c.name);
            if (it == current.end() || voices[it->second].stoppedAt) continue;
            Voice& v = voices[it->second];
            v.stoppedAt = at;
            if (dueAt.count(it->second) && c.t < dueAt[it->second]) v.cancelled = true;
        }
    }
    return voices;
}

double TemplateFor(const std::string& name) {
    return std::min(SoundBank::IsLoop(name) ? LOOP_TEMPLATE : ONE_SHOT_TEMPLATE,
                    static_cast<double>(SoundBank::Get(name)->length()));
}

double MinTemplateFor(const std::string& name) {
    return std::min(MIN_TEMPLATE, static_cast<double>(SoundBank::Get(name)->length()));
}

struct Expected {
    std::set<std::string> heard;
    std::set<std::string> cancelled;
    std::set<std::string> cutShort;
};

void Report(const std::string& bot, const char* format, auto... values) {
    std::printf("[ %-8s ] ", bot.c_str());
    std::printf(format, values...);
    std::printf("\n");
}

// Runs one level and checks its recording; prints the onset delay of each sound.
void CheckLevel(const std::string& bot, const Expected& expected) {
    // A folder of its own for each run (the recording, the trace and the game's output live there).
    std::string pattern = (fs::temp_directory_path() / ("haulstrap-level-sound-" + bot + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    const fs::path dir = pattern;
    std::error_code ec;
    Recording rec = RecordLevel(bot, dir);
    if (rec.skip.empty() && rec.mix.empty()) {
        // Once seen on a machine loaded with other test runs: the game ran and exited cleanly but
        // left no recording. Record once more before judging; a second miss fails below.
        std::printf("[ %-8s ] no recording the first time, recording again\n%s\n", bot.c_str(), rec.run.output.c_str());
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        rec = RecordLevel(bot, dir);
    }
    if (!rec.skip.empty()) {
        fs::remove_all(dir, ec);
        GTEST_SKIP() << rec.skip;
    }
    EXPECT_EQ(rec.run.exitCode, 0) << "the game did not close cleanly\n" << rec.run.output;
    ASSERT_FALSE(rec.mix.empty()) << rec.run.output;
    ASSERT_GT(rec.openWall, 0) << "no 'Audio: playing on' line in the trace\n" << rec.run.output;
    ASSERT_EQ(rec.rate, SoundBank::SAMPLE_RATE);
    ASSERT_EQ(rec.run.Events("level_state", "state", "Won").size() + rec.run.Events("level_state", "state", "Lost").size(), 1u)
        << "one level ended before the game was closed\n" << rec.run.output;
    Report(bot, "run took %.1f s, %.2f s recorded from wall %.3f", rec.took, rec.seconds, rec.openWall);

    for (const SoundCall& c : SoundCalls(rec.run)) ASSERT_NE(c.action, "mute") << "these checks expect the sound to stay on";
    std::vector<Voice> voices = Voices(rec.run, rec.openWall);

    std::set<std::string> heard, cancelled, cutShort;
    // How much of a sound is matched, and from where to where its start is looked for; nothing when
    // it plays too briefly or too near the end of the recording to be matched.
    struct Search {
        double length = 0, from = 0, to = 0;
    };
    auto SearchFor = [&](const Voice& v) -> std::optional<Search> {
        double length = v.cancelled ? ABSENCE_TEMPLATE : TemplateFor(v.name);
        if (v.stoppedAt && !v.cancelled) length = std::min(length, *v.stoppedAt - v.to - 0.03);
        if (length < MinTemplateFor(v.name)) return std::nullopt;     // too short-lived to match
        if (v.to + LATE + length > rec.seconds) return std::nullopt;  // the recording ends too soon
        return Search{length, v.from - EARLY, v.to + LATE};
    };
    auto Start = [&](const Voice& v, const Search& s) {
        return Segment(*SoundBank::Get(v.name), 0, s.length, SoundBank::IsLoop(v.name));
    };
    for (const Voice& v : voices) ASSERT_TRUE(SoundBank::Get(v.name)) << v.name << " is not a sound of the sound bank";
    // First where each sound stands out of the mix as it is...
    for (Voice& v : voices) {
        auto s = SearchFor(v);
        if (!s || v.cancelled) continue;
        Match m = BestMatch(rec, Start(v, *s), s->from, s->to);
        if (m.score > MATCH) v.onset = m.at;
    }
    // ... then each sound starts where the trace says, matched against what is left of the mix once
    // every other sound found playing over that stretch is taken out. How well a sound matches the
    // whole mix depends on what plays over it at that moment (a buckle over the engine's start
    // matches at about 0.6 while the starter turns, 0.45 over the engine catching a quarter of a second
    // later on a loaded machine); beside the others it matches the same wherever it falls.
    // A cancelled delayed start never comes.
    for (Voice& v : voices) {
        SCOPED_TRACE(v.name + " traced at " + std::to_string(v.from));
        auto s = SearchFor(v);
        if (!s) continue;
        const std::vector<float> start = Start(v, *s);
        Match whole = BestMatch(rec, start, s->from, s->to);
        if (v.cancelled) {
            EXPECT_LT(whole.score, ABSENT) << "stopped before its delayed start, but heard at " << whole.at;
            Report(bot, "%-9s cancelled     due %6.3f..%6.3f  best match %.2f", v.name.c_str(), v.from, v.to, whole.score);
            cancelled.insert(v.name);
            continue;
        }
        const double stretchEnd = s->to + s->length;
        std::vector<KnownSound> others;
        for (const Voice& o : voices)
            if (&o != &v && o.onset && !o.cancelled && (!o.stoppedAt || *o.stoppedAt > stretchEnd))
                others.push_back({SoundBank::Get(o.name).get(), *o.onset, SoundBank::IsLoop(o.name)});
        const MixRecording alone = Without(rec, others, s->from, stretchEnd);
        Match m = BestMatch(alone, start, s->from, s->to);
        EXPECT_GT(m.score, MATCH) << "not found in the recording (best " << m.score << " at " << m.at << ")";
        EXPECT_GT(PeakIn(alone, m.at, m.at + s->length), HEARD_PEAK) << "silent";
        Report(bot, "%-9s played        traced %6.3f  heard %6.3f  onset delay %+6.1f ms  match %.2f (%.2f in the whole mix)",
               v.name.c_str(), v.from, m.at, (m.at - v.from) * 1000, m.score, whole.score);
        v.onset.reset();
        if (m.score > MATCH) {
            v.onset = m.at;
            heard.insert(v.name);
        }
    }
    // A sound stopped while it was playing goes on up to its stop line and is gone right after.
    for (const Voice& v : voices) {
        if (!v.onset || !v.stoppedAt) continue;
        SCOPED_TRACE(v.name + " stopped at " + std::to_string(*v.stoppedAt));
        const auto& clip = *SoundBank::Get(v.name);
        const bool loop = SoundBank::IsLoop(v.name);
        if (!loop && *v.onset + clip.length() < *v.stoppedAt + 0.03) continue;  // it had ended by itself
        // Clip time `o` is at recording time onset + o.
        const double beforeEnd = *v.stoppedAt - 0.03;
        const double beforeLength = std::min(TemplateFor(v.name), beforeEnd - *v.onset);
        if (beforeLength >= MinTemplateFor(v.name)) {
            const double at = beforeEnd - beforeLength;
            Match before = BestMatch(rec, Segment(clip, at - *v.onset, beforeLength, loop), at - 0.01, at + 0.01);
            EXPECT_GT(before.score, MATCH) << "not playing up to its stop";
        }
        const double after = *v.stoppedAt + STOP_LAG;
        double afterLength = ABSENCE_TEMPLATE;
        if (!loop) afterLength = std::min(afterLength, clip.length() - (after - *v.onset));
        if (afterLength < MinTemplateFor(v.name) || after + afterLength + 0.02 > rec.seconds) continue;  // it would have ended anyway
        Match m = BestMatch(rec, Segment(clip, after - *v.onset, afterLength, loop), after - 0.02, after + 0.02);
        EXPECT_LT(m.score, ABSENT) << "still playing " << STOP_LAG << " s after its stop";
        Report(bot, "%-9s stopped       at     %6.3f  match %.0f ms later %.2f", v.name.c_str(), *v.stoppedAt,
               STOP_LAG * 1000, m.score);
        cutShort.insert(v.name);
    }
    // Nothing but the music is heard between the sounds.
    std::optional<double> musicAt;
    for (const Voice& v : voices)
        if (v.name == MUSIC && v.onset && !musicAt) musicAt = v.onset;
    std::vector<std::pair<double, double>> busy;
    for (const Voice& v : voices) {
        if (v.cancelled || v.name == MUSIC) continue;
        const double from = v.onset.value_or(v.from) - EARLY;
        double to = SoundBank::IsLoop(v.name) ? rec.seconds : v.onset.value_or(v.to + LATE) + SoundBank::Get(v.name)->length() + 0.05;
        if (v.stoppedAt) to = std::min(to, *v.stoppedAt + STOP_LAG);
        busy.push_back({from, to});
    }
    std::sort(busy.begin(), busy.end());
    // The music plays until the game closes, which cuts it somewhere after the trace's last line: the
    // last stretch ends there.
    double recordingEnd = rec.seconds - 0.05;
    if (musicAt && !rec.run.trace.empty())
        recordingEnd = std::min(recordingEnd, rec.run.trace.back().value("wall", 0.0) - rec.openWall - EARLY);
    double quietFrom = 0;
    int gaps = 0;
    for (size_t i = 0; i <= busy.size(); ++i) {
        const double quietTo = i < busy.size() ? busy[i].first : recordingEnd;
        if (quietTo - quietFrom > 0.15) {
            ++gaps;
            const float peak = musicAt ? PeakBeside(rec, *SoundBank::Get(MUSIC), *musicAt, quietFrom, quietTo)
                                       : PeakIn(rec, quietFrom, quietTo);
            EXPECT_LT(peak, SILENT_PEAK) << "not silent but for the music from " << quietFrom << " to " << quietTo;
            Report(bot, "silent from %6.3f to %6.3f (peak %.5f)", quietFrom, quietTo, peak);
        }
        if (i < busy.size()) quietFrom = std::max(quietFrom, busy[i].second);
    }
    EXPECT_GT(gaps, 0) << "no stretch without sound to check (the end screen should stop the loops)";

    for (auto& name : expected.heard) EXPECT_TRUE(heard.count(name)) << name << " was not checked in the recording";
    for (auto& name : expected.cancelled) EXPECT_TRUE(cancelled.count(name)) << name << " was not checked as cancelled";
    for (auto& name : expected.cutShort) EXPECT_TRUE(cutShort.count(name)) << name << " was not checked as stopped";
    if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
    else std::printf("kept %s\n", dir.c_str());
}

TEST(LevelSoundRecording, StrappedLevelIsHeardAsTraced) {
    // The bot lets the ropes settle before it presses start: the idle loop is due by then (the idle
    // run below checks the one cancelled before it is due).
    CheckLevel("strap", {{"Music", "Click", "CarStart", "CarIdle", "BuckleUp", "CarGo", "Success"}, {}, {"CarIdle", "CarGo"}});
}

TEST(LevelSoundRecording, UnstrappedLevelIsHeardAsTraced) {
    CheckLevel("idle", {{"Music", "Click", "CarStart", "CarGo", "Break", "Fail"}, {"CarIdle"}, {"CarStart", "CarGo"}});
}

}  // namespace
