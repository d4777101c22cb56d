/*
 * Holds a clip's samples, or the means to make them, and brings them to OpenAL as 16-bit mono. A
 * non-empty `render` means the samples are still to come. Prepare starts them on a worker or
 * queues the clip for RenderPrepared, which advances it piece by piece, while Data finishes
 * whatever is left on the calling thread. All these paths end in Keep, which stores the samples
 * and empties `render`. The rendering state is guarded by each clip's renderMutex, the shared
 * queue by queueMutex.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>

#include "engine/app/BackgroundWork.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

namespace {
// A NaN would pass through the clamp in Buffer and reach lround, which has no defined result for
// it, so it becomes silence here.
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

namespace {
// A renderer that makes the whole clip in one call is a rendering of one piece.
AudioClip::PieceRenderer InOnePiece(AudioClip::Renderer renderer) {
    // An empty renderer must stay empty: wrapped in a lambda it would look callable and throw when
    // run. The clip then counts as having its samples, zero of them.
    if (!renderer) return {};
    return [renderer = std::move(renderer)] {
        // Shared because the render and finish closures are separate copyable functions that must
        // reach the same vector.
        auto samples = std::make_shared<std::vector<float>>();
        return ClipRendering{1, [renderer, samples](size_t) { *samples = renderer(); },
                             [samples] { return std::move(*samples); }};
    };
}
}  // namespace

AudioClip::AudioClip(std::string name, Renderer renderer, int frequency)
    : AudioClip(std::move(name), InOnePiece(std::move(renderer)), frequency) {}

AudioClip::AudioClip(std::string name, PieceRenderer renderer, int frequency)
    : AudioClip(std::move(name), std::vector<float>{}, frequency) {
    render = std::move(renderer);
}

std::vector<float> RenderWhole(ClipRendering rendering) {
    for (size_t piece = 0; piece < rendering.pieces; ++piece) rendering.render(piece);
    return rendering.finish ? rendering.finish() : std::vector<float>{};
}

namespace {
std::atomic<bool> workerThreads{BACKGROUND_LAUNCH == std::launch::async};
// The clips waiting for RenderPrepared, the most wanted first. A clip leaves it when it is freed.
std::mutex queueMutex;
std::deque<const AudioClip*> queue;
}  // namespace

bool AudioClip::WorkerThreads() { return workerThreads; }
void AudioClip::SetWorkerThreads(bool on) { workerThreads = on; }

void AudioClip::Prepare() const {
    {
        std::lock_guard lock(renderMutex);
        if (!render || rendering.valid()) return;
        if (workerThreads) {
            // The worker gets its own copy of `render` and returns the samples through the future,
            // so it doesn't touch the clip's fields.
            rendering = std::async(std::launch::async, [make = render] { return RenderWhole(make()); });
            return;
        }
    }
    // The latest asked for goes first: a sound about to play passes those only made ready ahead.
    std::lock_guard lock(queueMutex);
    // Erasing first keeps a clip in the queue at most once when it is prepared again.
    std::erase(queue, this);
    queue.push_front(this);
}

void AudioClip::RenderPrepared(double budgetSeconds) {
    if (workerThreads) return;  // their clips are made whole on workers
    std::lock_guard queued(queueMutex);
    const auto start = std::chrono::steady_clock::now();
    bool worked = false;
    while (!queue.empty()) {
        // The clock counts only after a piece has been rendered, and a piece is not interrupted.
        // With a budget of 0.002 s and pieces of 0.0015 s, two run and the call ends near 0.003 s.
        if (worked && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budgetSeconds)
            break;
        const AudioClip* clip = queue.front();
        bool done = false;
        {
            // Lock order is queueMutex, then renderMutex; Prepare releases renderMutex before it
            // takes queueMutex, so the two cannot deadlock. Renderers run here under both locks
            // and must not call Prepare or free a clip.
            std::lock_guard lock(clip->renderMutex);
            done = !clip->render;  // made meanwhile because something needed its samples
            if (!done) {
                done = clip->RenderPiece();
                worked = true;
            }
        }
        if (done) queue.pop_front();
    }
}

// Needs a non-empty `render`. The finish takes a call of its own: with 3 pieces, calls one to
// three render 0, 1 and 2 and return false, and the fourth stores the samples and returns true.
bool AudioClip::RenderPiece() const {
    if (!inPieces) {
        inPieces = render();
        nextPiece = 0;
    }
    if (nextPiece < inPieces->pieces) {
        inPieces->render(nextPiece++);
        return false;
    }
    Keep(inPieces->finish ? inPieces->finish() : std::vector<float>{});
    return true;
}

void AudioClip::Keep(std::vector<float> samples) const {
    data = std::move(samples);
    ZeroNonFinite(data);
    render = nullptr;
    inPieces.reset();
}

// Waits for the worker if one was started; otherwise carries on from `nextPiece`, so pieces
// already rendered are not repeated.
void AudioClip::TakeSamples() const {
    if (rendering.valid()) {
        Keep(rendering.get());
        return;
    }
    while (!RenderPiece()) {}
}

bool AudioClip::HasSamples() const {
    std::lock_guard lock(renderMutex);
    // The zero wait only polls, so TakeSamples runs when the result is ready and its get() does
    // not block.
    if (render && rendering.valid() && rendering.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        TakeSamples();
    return !render;
}

// The reference stays good after the lock is released, because `data` is not changed again once
// `render` is empty.
const std::vector<float>& AudioClip::Data() const {
    std::lock_guard lock(renderMutex);
    if (render) TakeSamples();
    return data;
}

AudioClip::~AudioClip() {
    {
        std::lock_guard lock(queueMutex);
        std::erase(queue, this);
    }
    // After a device change the old id may name another clip's buffer, so it is deleted only under
    // its own generation.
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

std::shared_ptr<const AudioClip> AudioClip::CreateInPieces(std::string name, PieceRenderer render, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(render), frequency);
}

unsigned AudioClip::Buffer() const {
    if (!AudioDevice::Available()) return 0;
    uint64_t generation = AudioDevice::Generation();
    if (buffer && bufferGeneration == generation) return buffer;
    // 16-bit PCM is what every OpenAL implementation takes; the float extension is not everywhere.
    const std::vector<float>& data = Data();
    std::vector<int16_t> pcm(data.size());
    // 1.0 becomes 32767, -1.0 becomes -32767 and 0.5 becomes 16384; louder samples are clamped
    // rather than wrapping round.
    for (size_t i = 0; i < data.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    ALuint id = 0;
    // Clears an error left by earlier OpenAL calls, which would otherwise be taken for a failure
    // of alGenBuffers.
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
    buffer = id;
    bufferGeneration = generation;
    return buffer;
}

}  // namespace engine
