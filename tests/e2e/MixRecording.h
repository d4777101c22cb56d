#pragma once
// The game's sound mix recorded through OpenAL Soft's wave driver, and ways to look at it.
//
// Where the recording starts: the game opens the sound device when the first sound is played and logs
// "Audio: playing on ..." as soon as the device and its context are up. The wave driver starts its
// clock when the context is created, so the wall time of that log line in the trace is time 0 of the
// recording (to about a millisecond); a trace line's wall time w is at (w - openWall) in the recording.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"

namespace engine {
class AudioClip;
}

struct MixRecording {
    std::vector<float> mix;  // mono
    int rate = 0;
    double openWall = 0;  // trace wall time of the recording's first sample
    double seconds = 0;
};

// The environment that makes the game record its mix into `dir`/mix.wav from an offscreen window
// (writes `dir`/alsoft.conf).
std::vector<std::string> WaveRecordingEnv(const std::filesystem::path& dir);
// A log line saying the game found no sound device (so nothing will be recorded).
bool NoSoundDevice(const nlohmann::json& line);
// Reads `dir`/mix.wav and where it starts in the run's trace. False with `skip` set when this machine
// cannot record (no offscreen window, no wave driver), or with `error` set when the recording is missing.
bool LoadMixRecording(const std::filesystem::path& dir, const GameRun& run, MixRecording& out, std::string& skip,
                      std::string& error);

// `seconds` of a clip from `from` seconds in (wrapping round for a loop).
std::vector<float> Segment(const engine::AudioClip& clip, double from, double seconds, bool loop);

struct Match {
    double at = 0;     // recording seconds where the template lines up best
    double score = 0;  // normalised correlation there
};
// The best match of `tpl` with the mix starting anywhere in [from, to] seconds. Clips are made at the
// device's rate and played at unit pitch, so a sound in the mix is its clip sample for sample, scaled,
// with the other sounds added.
Match BestMatch(const MixRecording& rec, const std::vector<float>& tpl, double from, double to);
// A sound whose place in the mix is known (matched sample for sample).
struct KnownSound {
    const engine::AudioClip* clip = nullptr;
    double at = 0;  // recording seconds of its first sample
    bool loop = false;
};
// The mix with the known sounds taken out over [from, to) seconds: each is scaled by the gain that
// fits the mix best there (least squares, all of them together) and subtracted. What is left is what
// else sounds in that stretch, so that a quiet sound under louder ones is matched on its own instead
// of against whatever happens to play over it at that moment.
MixRecording Without(const MixRecording& rec, const std::vector<KnownSound>& known, double from, double to);
// Largest absolute sample in [from, to) seconds.
float PeakIn(const MixRecording& rec, double from, double to);
// Largest absolute sample in [from, to) once a looping clip that started at `clipAt` seconds of the
// recording has been taken out (scaled by its least-squares gain over the stretch): what is heard
// beside it.
float PeakBeside(const MixRecording& rec, const engine::AudioClip& loop, double clipAt, double from, double to);
