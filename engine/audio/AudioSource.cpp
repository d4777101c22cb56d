/*
 * Plays one clip through an OpenAL source, or keeps the same state by clock when there is no
 * device. Play and PlayDelayed lead to StartNow, which sets playing and starts the sound at once,
 * or leaves it to Tick while the samples are still being rendered. Tick also starts delayed sounds
 * and clears playing when a sound ends, so it must be called regularly. Settings are kept in
 * members and copied to the source when there is one, so a source made later starts with the same
 * values.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

AudioSource::AudioSource() { AudioSystem::Get().Add(this); }

AudioSource::~AudioSource() {
    ReleaseSource();
    AudioSystem::Get().Remove(this);
}

bool AudioSource::HasDevice() const { return source != 0 && sourceGeneration == AudioDevice::Generation(); }

bool AudioSource::EnsureSource() {
    if (HasDevice()) return true;
    // A stale id is dropped, not deleted: closing the device already freed it.
    source = 0;
    if (!AudioDevice::Available()) return false;
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("AudioSource on '" + gameObject().name + "': no OpenAL source left");
        return false;
    }
    AudioDevice::TrackSource(id);
    source = id;
    sourceGeneration = AudioDevice::Generation();
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D sound: no distance or panning
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    alSourcef(source, AL_PITCH, pitchFactor);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    ApplyGain();
    return true;
}

void AudioSource::ReleaseSource() {
    if (HasDevice()) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        AudioDevice::ForgetSource(source);
    }
    source = 0;
    awaitingSamples = false;
}

void AudioSource::ApplyGain() {
    if (HasDevice()) alSourcef(source, AL_GAIN, muted ? 0.0f : gain);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clipData) return;
    // Also cancels a delayed start, which would otherwise play the new clip.
    Stop();
    clipData = std::move(clip);
    // Render a synthesised clip's samples while the scene starts up, unless nothing will be heard.
    if (clipData && !Application::isHeadless) clipData->Prepare();
    if (HasDevice()) alSourcei(source, AL_BUFFER, 0);
}

void AudioSource::SetVolume(float volume) {
    // 3 becomes 1, -0.5 becomes 0, and NaN or infinity becomes full volume.
    gain = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyGain();
}

void AudioSource::SetPitch(float pitch) {
    // OpenAL needs a pitch above zero, so 0 becomes 0.01; NaN or infinity becomes 1.
    pitchFactor = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 10.0f) : 1.0f;
    if (HasDevice()) alSourcef(source, AL_PITCH, pitchFactor);
}

void AudioSource::SetLoop(bool loop) {
    looping = loop;
    if (HasDevice()) alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetPlayOnAwake(bool playOnAwake) { autoPlay = playOnAwake; }

void AudioSource::SetMute(bool mute) {
    muted = mute;
    ApplyGain();
}

void AudioSource::Play() {
    delayed = false;
    StartNow();
}

void AudioSource::PlayDelayed(float seconds) {
    if (!(seconds > 0)) {  // also NaN
        Play();
        return;
    }
    // The current sound stops at once, and isPlaying is false until the delay is over.
    StopSource();
    delayed = true;
    // In game time: a call with 0.5 at 10 s starts on the first Tick at 10.5 s or later.
    delayUntil = Time::timeAsDouble + seconds;
}

void AudioSource::Stop() {
    delayed = false;
    StopSource();
}

void AudioSource::StartNow() {
    if (!clipData) {
        Log::Warning("AudioSource on '" + gameObject().name + "': Play without a clip");
        StopSource();
        return;
    }
    // Set before a device is asked for, so that isPlaying and time work without one, counting from
    // startedAt.
    playing = true;
    startedAt = AudioSystem::Get().Clock();
    if (!EnsureSource()) return;
    alSourceStop(source);  // rewinds: a playing sound starts over
    // A synthesised clip still being rendered is not waited for: its worker finishes it (or starts
    // now) and Tick begins the sound once the samples are there.
    awaitingSamples = !clipData->HasSamples();
    if (awaitingSamples) {
        clipData->Prepare();
        return;
    }
    BeginOnDevice();
}

void AudioSource::BeginOnDevice() {
    // 0 if the buffer could not be made; nothing is started then, and the next Tick clears
    // playing.
    ALuint buffer = clipData->Buffer();
    ALint current = 0;
    alGetSourcei(source, AL_BUFFER, &current);
    // OpenAL takes a buffer change only on a source that is neither playing nor paused; StartNow
    // has stopped it before either path gets here.
    if (static_cast<ALuint>(current) != buffer) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (buffer) alSourcePlay(source);
}

void AudioSource::StopSource() {
    playing = false;
    awaitingSamples = false;
    if (HasDevice()) alSourceStop(source);
}

bool AudioSource::isPlaying() const {
    if (!playing) return false;
    // OpenAL is asked directly, so a finished sound reads false even before Tick clears playing.
    // While samples are awaited the source is stopped, but the sound counts as playing.
    if (HasDevice() && !awaitingSamples) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    return true;
}

float AudioSource::time() const {
    if (!playing || !clipData) return 0;
    if (HasDevice()) {
        if (awaitingSamples) return 0;
        ALfloat offset = 0;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        return offset;
    }
    // 3 s on the clock at pitch 0.5 is 1.5 s into the clip.
    double t = (AudioSystem::Get().Clock() - startedAt) * pitchFactor;
    // A clip never rendered (a run without sound) has no known length: it plays until stopped.
    if (!clipData->HasSamples()) return static_cast<float>(t);
    double length = clipData->length();
    if (length <= 0) return 0;
    // With a length of 2 s, a t of 5 gives 1 when looping and 2 otherwise.
    if (looping) t = std::fmod(t, length);
    return static_cast<float>(std::min(t, length));
}

void AudioSource::Tick(double gameTime, double audioClock) {
    if (delayed && gameTime >= delayUntil) {
        delayed = false;
        StartNow();
    }
    if (!playing) return;
    if (awaitingSamples && HasDevice()) {
        if (!clipData->HasSamples()) return;
        awaitingSamples = false;
        // The wait for samples does not count as playing time.
        startedAt = audioClock;
        BeginOnDevice();
        return;
    }
    // Still set if the device was closed during the wait; the clock then takes over.
    awaitingSamples = false;
    if (HasDevice()) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) playing = false;
    } else if (!looping && clipData && clipData->HasSamples() && (audioClock - startedAt) * pitchFactor >= clipData->length()) {
        // Without a device, a clip of 2 s at pitch 2 ends after 1 s on the audio clock; a looping
        // or unrendered one runs until stopped.
        playing = false;
    }
}

void AudioSource::OnEnable() {
    // Starts the clip from its beginning on each enable, not from where OnDisable stopped it.
    if (autoPlay && clipData) Play();
}

void AudioSource::OnDisable() { Stop(); }

// The destructor releases again; source is 0 by then, so nothing is freed twice.
void AudioSource::OnDestroy() { ReleaseSource(); }

HAUL_COMPONENT(AudioSource) {
    // Reads into a local first, so a failed read leaves the source as it was.
    t.FieldWith("clip", [](AudioSource& s, const Json& j, BindContext& ctx) {
        std::shared_ptr<const AudioClip> clip;
        if (!ReadValue(j, clip, ctx)) return false;
        s.SetClip(std::move(clip));
        return true;
    });
    // Goes through the setters, so scene values are clamped and reach the device like those set
    // from code.
    auto floatField = [&t](const char* name, void (AudioSource::*set)(float)) {
        t.FieldWith(name, [set](AudioSource& s, const Json& j, BindContext& ctx) {
            float v = 0;
            if (!ReadValue(j, v, ctx)) return false;
            (s.*set)(v);
            return true;
        });
    };
    auto boolField = [&t](const char* name, void (AudioSource::*set)(bool)) {
        t.FieldWith(name, [set](AudioSource& s, const Json& j, BindContext& ctx) {
            bool v = false;
            if (!ReadValue(j, v, ctx)) return false;
            (s.*set)(v);
            return true;
        });
    };
    floatField("volume", &AudioSource::SetVolume);
    floatField("pitch", &AudioSource::SetPitch);
    boolField("loop", &AudioSource::SetLoop);
    boolField("playOnAwake", &AudioSource::SetPlayOnAwake);
    boolField("mute", &AudioSource::SetMute);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
    t.Method("PlayDelayed", &AudioSource::PlayDelayed);
}

}  // namespace engine
