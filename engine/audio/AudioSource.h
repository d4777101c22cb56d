#pragma once
#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip;

// One playback channel: an OpenAL source owned by this component. Settings apply at once, also
// while playing. Without a sound device every operation still keeps its state (playing, muted,
// delayed) and clip ends are followed on the game clock, silently.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clipData; }
    // Changing the clip stops the current playback.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return gain; }
    void SetVolume(float volume);  // clamped to [0, 1]
    float pitch() const { return pitchFactor; }
    void SetPitch(float pitch);  // clamped to [0.01, 10]
    bool loop() const { return looping; }
    void SetLoop(bool loop);
    // Play as soon as the component is enabled.
    bool playOnAwake() const { return autoPlay; }
    void SetPlayOnAwake(bool playOnAwake);
    // A muted source keeps playing, silently.
    bool mute() const { return muted; }
    void SetMute(bool mute);

    // Plays the clip from its start; a sound already playing (or waiting for a delayed start) restarts.
    void Play();
    // Plays after `seconds` of game time; stops what is playing now. 0 or less plays at once.
    void PlayDelayed(float seconds);
    // Stops playback and cancels a delayed start.
    void Stop();

    bool isPlaying() const;
    // A delayed start is pending.
    bool isDelayed() const { return delayed; }
    // Playback position in seconds of the clip.
    float time() const;
    // True when this source plays through a real OpenAL source.
    bool HasDevice() const;
    // The OpenAL source name (0 without a device).
    unsigned SourceId() const { return HasDevice() ? source : 0; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the audio system once per frame: begins due delayed starts, notices clip ends.
    void Tick(double gameTime, double audioClock);

private:
    bool EnsureSource();  // creates the OpenAL source when a device is available
    void ApplyGain();
    void StartNow();
    void BeginOnDevice();  // the clip's samples are there: attach its buffer and play
    void StopSource();
    void ReleaseSource();

    std::shared_ptr<const AudioClip> clipData;
    float gain = 1;
    float pitchFactor = 1;
    bool looping = false;
    bool autoPlay = true;
    bool muted = false;

    bool playing = false;
    bool delayed = false;
    bool awaitingSamples = false;  // played while its samples were still being rendered
    double delayUntil = 0;       // game time of the delayed start
    double startedAt = 0;        // audio clock when playback (re)started, device-less tracking
    unsigned source = 0;
    uint64_t sourceGeneration = 0;
};

}  // namespace engine
