/*
 * Opens one OpenAL device and context for the process on the first Available call and remembers
 * the outcome. The generation number tells clips and sources whether their OpenAL ids still belong
 * to the open device. They report these ids through the Track and Forget calls, so that closing
 * can free what is left. Open and CloseLocked expect the state's mutex to be held by their caller.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Log.h"

namespace engine {

namespace {

struct DeviceState {
    std::recursive_mutex mutex;
    bool tried = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    uint64_t generation = 0;
    float listenerGain = 1;
    std::string name;
    std::optional<std::string> requested;
    std::vector<unsigned> buffers;
    std::vector<unsigned> sources;
};

DeviceState& State() {
    static DeviceState* state = new DeviceState();  // outlives every static clip and source
    return *state;
}

void Open(DeviceState& s) {
    // Set before anything can fail, so a failed attempt is not repeated and its warning is logged
    // once.
    s.tried = true;
    if (Application::isHeadless) {
        Log::Warning("Audio: headless run, no sound device; sounds are silent");
        return;
    }
    const char* wanted = s.requested ? s.requested->c_str() : nullptr;
    s.device = alcOpenDevice(wanted);
    if (!s.device) {
        Log::Warning("Audio: no sound device could be opened; sounds are silent");
        return;
    }
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        // Undone in reverse order, leaving context null, which Available reads as no sound.
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        Log::Warning("Audio: the sound device refused a context; sounds are silent");
        return;
    }
    ++s.generation;
    // A new context starts at gain 1, so a gain set earlier is applied now.
    alListenerf(AL_GAIN, s.listenerGain);
    const ALCchar* deviceName = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
    s.name = deviceName ? deviceName : "";
    Log::Info("Audio: playing on '" + s.name + "'");
}

void CloseLocked(DeviceState& s) {
    if (s.context) {
        // Sources go first, each with its buffer detached: OpenAL refuses to delete a buffer that
        // a source still uses.
        for (unsigned id : s.sources) {
            alSourceStop(id);
            alSourcei(id, AL_BUFFER, 0);
            alDeleteSources(1, &id);
        }
        for (unsigned id : s.buffers) alDeleteBuffers(1, &id);
        // A context should not be current when destroyed, and a device closes only once its
        // contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
    s.sources.clear();
    s.buffers.clear();
    s.context = nullptr;
    s.device = nullptr;
    s.name.clear();
    // From a fresh start, opening gives 1, closing 2 and opening again 3, so ids from generation 1
    // do not match later ones.
    ++s.generation;  // every OpenAL id handed out so far is stale now
}

}  // namespace

bool AudioDevice::Available() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.tried) Open(s);
    return s.context != nullptr;
}

bool AudioDevice::Tried() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.tried;
}

void AudioDevice::SetListenerGain(float gain) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.listenerGain = gain;
    if (s.context) alListenerf(AL_GAIN, gain);
}

float AudioDevice::ListenerGain() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.listenerGain;
}

uint64_t AudioDevice::Generation() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

const std::string& AudioDevice::DeviceName() { return State().name; }

void AudioDevice::Close() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    // The tried flag keeps its value, so after an attempt the device stays closed until
    // ResetForTests.
    CloseLocked(s);
}

void AudioDevice::ResetForTests(std::optional<std::string> deviceName) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
    s.tried = false;
    s.requested = std::move(deviceName);
}

void AudioDevice::TrackBuffer(unsigned id) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.buffers.push_back(id);
}

void AudioDevice::ForgetBuffer(unsigned id) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    // Owners call this when they delete the id themselves, so that closing does not delete it
    // again.
    std::erase(s.buffers, id);
}

void AudioDevice::TrackSource(unsigned id) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.sources.push_back(id);
}

void AudioDevice::ForgetSource(unsigned id) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.sources, id);
}

}  // namespace engine
