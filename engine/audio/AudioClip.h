#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// A mono sound: float PCM samples in [-1, 1] at a sample rate. Immutable once built; the device
// copies it into an OpenAL buffer the first time it is played.
//
// A synthesised clip can be made before its samples: they are rendered the first time anything
// needs them (Data, samples, length, the OpenAL buffer), or ahead of that on a worker thread once
// Prepare is called. A run without sound never renders them.
class AudioClip {
public:
    using Renderer = std::function<std::vector<float>()>;
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    AudioClip(std::string name, Renderer render, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples, int frequency);
    static std::shared_ptr<const AudioClip> CreateRendered(std::string name, Renderer render, int frequency);

    const std::string& name() const { return clipName; }
    int frequency() const { return sampleRate; }
    int channels() const { return 1; }
    int samples() const { return static_cast<int>(Data().size()); }
    float length() const { return sampleRate > 0 ? static_cast<float>(Data().size()) / sampleRate : 0.0f; }
    const std::vector<float>& Data() const;

    // Starts rendering the samples on a worker thread (nothing when they are there or on their way;
    // in the browser build, which has no threads, they are rendered when first polled or needed).
    void Prepare() const;
    // True once the samples exist (always for a clip made from samples).
    bool HasSamples() const;

    // The OpenAL buffer holding this clip on the open device (0 when there is no device).
    unsigned Buffer() const;

private:
    void TakeSamples() const;  // renderMutex held
    std::string clipName;
    mutable std::vector<float> data;
    int sampleRate;
    mutable std::mutex renderMutex;
    mutable Renderer render;                    // empty once the samples are there
    mutable std::future<std::vector<float>> rendering;  // Prepare's worker
    mutable bool rendered = true;
    mutable unsigned buffer = 0;
    mutable uint64_t bufferGeneration = 0;  // device generation the buffer belongs to
};

}  // namespace engine
