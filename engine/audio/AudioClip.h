#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A mono sound: float PCM samples in [-1, 1] at a sample rate. Immutable once built; the device
// copies it into an OpenAL buffer the first time it is played.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples, int frequency);

    const std::string& name() const { return clipName; }
    int frequency() const { return sampleRate; }
    int channels() const { return 1; }
    int samples() const { return static_cast<int>(data.size()); }
    float length() const { return sampleRate > 0 ? static_cast<float>(data.size()) / sampleRate : 0.0f; }
    const std::vector<float>& Data() const { return data; }

    // The OpenAL buffer holding this clip on the open device (0 when there is no device).
    unsigned Buffer() const;

private:
    std::string clipName;
    std::vector<float> data;
    int sampleRate;
    mutable unsigned buffer = 0;
    mutable uint64_t bufferGeneration = 0;  // device generation the buffer belongs to
};

}  // namespace engine
