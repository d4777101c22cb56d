/*
 * Holds mono samples, given or rendered on demand, and turns them into an OpenAL buffer on
 * request. For a rendered clip, Prepare starts the work, HasSamples polls it and Data waits for it
 * or does it on the spot; the last two collect the result through TakeSamples. renderMutex guards
 * that hand-over, so a renderer must not use its own clip.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/app/BackgroundWork.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

namespace {
// NaN would pass through the clamp in Buffer and has no 16-bit value.
void ZeroNonFinite(std::vector<float>& samples) {
    for (float& v : samples)
        if (!std::isfinite(v)) v = 0;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : clipName(std::move(name)), data(std::move(samples)), sampleRate(frequency > 0 ? frequency : 44100) {
    if (frequency <= 0) Log::Warning("AudioClip '" + clipName + "': sample rate must be positive, using 44100");
    ZeroNonFinite(data);
}

AudioClip::AudioClip(std::string name, Renderer renderer, int frequency)
    : AudioClip(std::move(name), std::vector<float>{}, frequency) {
    render = std::move(renderer);
    // An empty renderer counts as rendered: the clip then has no samples and length 0.
    rendered = !render;
}

void AudioClip::Prepare() const {
    std::lock_guard lock(renderMutex);
    if (rendered || rendering.valid()) return;
    rendering = std::async(BACKGROUND_LAUNCH, render);
}

void AudioClip::TakeSamples() const {
    data = rendering.valid() ? rendering.get() : render();
    ZeroNonFinite(data);
    render = nullptr;
    rendered = true;
}

bool AudioClip::HasSamples() const {
    std::lock_guard lock(renderMutex);
    // Anything but timeout passes: a finished worker, or a deferred task, which get() then runs on
    // this thread. With no Prepare before it, this stays false and renders nothing.
    if (!rendered && rendering.valid() && rendering.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) TakeSamples();
    return rendered;
}

const std::vector<float>& AudioClip::Data() const {
    std::lock_guard lock(renderMutex);
    if (!rendered) TakeSamples();
    return data;
}

AudioClip::~AudioClip() {
    // An id from another generation was freed with its device, and the number may now belong to
    // another buffer.
    if (buffer && bufferGeneration == AudioDevice::Generation()) {
        alDeleteBuffers(1, &buffer);
        AudioDevice::ForgetBuffer(buffer);
    }
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), frequency);
}

std::shared_ptr<const AudioClip> AudioClip::CreateRendered(std::string name, Renderer render, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(render), frequency);
}

unsigned AudioClip::Buffer() const {
    if (!AudioDevice::Available()) return 0;
    // Read after Available, which may open the device and raise the generation.
    uint64_t generation = AudioDevice::Generation();
    if (buffer && bufferGeneration == generation) return buffer;
    // 16-bit PCM is what every OpenAL implementation takes; the float extension is not everywhere.
    const std::vector<float>& data = Data();
    std::vector<int16_t> pcm(data.size());
    // Clamped first, so 1.5 becomes 32767 and does not overflow; 0.5 becomes 16384.
    for (size_t i = 0; i < data.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    ALuint id = 0;
    // Clears an older error, so that the check below sees just this call's.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("AudioClip '" + clipName + "': no OpenAL buffer");
        return 0;
    }
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        Log::Error("AudioClip '" + clipName + "': OpenAL refused the sample data");
        return 0;
    }
    AudioDevice::TrackBuffer(id);
    // Stored only on success, so a refused clip is tried again on the next call.
    buffer = id;
    bufferGeneration = generation;
    return buffer;
}

}  // namespace engine
