#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/app/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"

namespace engine {

AudioSystem& AudioSystem::Get() {
    static AudioSystem* system = new AudioSystem();  // sources may outlive static destruction order
    return *system;
}

void AudioSystem::EnsureJoined() {
    if (joined) return;
    joined = true;
    Engine::Get().AddSystem(this);
}

void AudioSystem::Add(AudioSource* source) {
    EnsureJoined();
    sources.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) { std::erase(sources, source); }

void AudioSystem::OnFrameEnd() {
    clock += Time::unscaledDeltaTime;
    AudioClip::RenderPrepared(RENDER_SECONDS_PER_FRAME);
    // A Tick may start a sound; starting never adds or removes sources, so iterating is safe.
    for (AudioSource* source : sources) source->Tick(Time::timeAsDouble, clock);
}

void AudioSystem::OnShutdown() { AudioDevice::Close(); }

void AudioSystem::SetSuspended(bool value) {
    EnsureJoined();
    suspended = value;
    AudioDevice::SetListenerGain(value ? 0.0f : 1.0f);
}

void AudioSystem::OnEngineReset() { SetSuspended(false); }

}  // namespace engine
