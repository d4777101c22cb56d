#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

// One entry of the sound table. Everything but `source` is scene data; `clip` names a sound of the
// game's sound bank.
struct Sound {
    std::string name;
    std::shared_ptr<const engine::AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    // Background music: the Sound switch leaves it alone (the Music switch silences everything).
    bool music = false;
    engine::Ref<engine::AudioSource> source;  // made at start, one per entry
};

// The process-wide sound player: sounds are played, stopped and muted by name, each on its own
// channel. Every request is written to the trace as a "sound" event.
class AudioController : public Singleton<AudioController> {
public:
    std::vector<Sound> sounds;

    void Start() override;

    // Plays the named sound from its start (a sound already playing starts over).
    void Play(const std::string& name);
    // As Play, `delay` seconds of game time later; Stop before then cancels it.
    void Play(const std::string& name, float delay);
    // Stops the named sound, and a delayed start of it that has not begun.
    void Stop(const std::string& name);
    // Mutes or unmutes every channel, music included; muted sounds go on playing silently.
    void MuteSound(bool mute);
    // Mutes or unmutes the sound effects (every entry but the music), also silently playing on.
    // A channel is heard only while neither this nor MuteSound has it muted.
    void MuteEffects(bool mute);
    // Starts the music entries that are not playing yet, so a new lobby carries the tune on.
    void PlayMusic();
    // Kept for scene bindings: the Music switch silences the music through MuteSound.
    void MuteMusic();

    bool soundMuted() const { return allMuted; }
    bool effectsMuted() const { return effectsOff; }

    // The entry of that name (first in table order), nullptr if there is none.
    Sound* Find(const std::string& name);

private:
    // Gives every entry its channel; runs at Start, or earlier if a sound is asked for first.
    void CreateSources();
    engine::AudioSource* SourceFor(const std::string& name, const char* action);
    void ApplyMute(Sound& s) const;
    bool sourcesCreated = false;
    bool allMuted = false;
    bool effectsOff = false;
};
