#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
struct ClipRendering;
}

// The game's sounds, synthesised at first use (no recorded samples). Every sound is also available to
// scene data by its name (see engine::AudioClipLibrary), so a sound entry can say "clip": "Click".
class SoundBank {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // "Click", "CarStart", "CarIdle", "CarGo", "Success", "Fail", "Break", "BuckleUp", "Music".
    static const std::vector<std::string>& Names();
    // The clip of that name, made once and shared (nullptr for a name not listed above).
    static std::shared_ptr<const engine::AudioClip> Get(const std::string& name);
    // A fresh rendering of that sound's samples (empty for an unknown name).
    static std::vector<float> Render(const std::string& name);
    // True for the sounds made to repeat seamlessly.
    static bool IsLoop(const std::string& name);

    // The sounds one by one.
    static std::vector<float> Click();     // short crisp UI tick
    static std::vector<float> CarStart();  // starter cranking, then the engine catches and settles
    static std::vector<float> CarIdle();   // engine idling, seamless loop
    static std::vector<float> CarGo();     // engine pulling and revving, seamless loop
    static std::vector<float> Success();   // rising major arpeggio
    static std::vector<float> Fail();      // low falling tone
    static std::vector<float> Break();     // heavy thud with crunching noise
    static std::vector<float> BuckleUp();  // metallic buckle snap
    static std::vector<float> Music();     // calm background tune, a 48-second seamless loop, quiet
    // The same music made a note at a time (how its clip is made: see engine::ClipRendering).
    static engine::ClipRendering MusicInPieces();
};
