#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Reading and writing RIFF/WAVE files: 16-bit PCM and 32-bit float, any channel count (the reader
// also takes the extensible header OpenAL Soft's wave writer uses).
struct WavData {
    int frequency = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, [-1, 1]
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Channel average of each frame.
    std::vector<float> Mono() const;
};

// Writes mono 16-bit PCM; false (and a logged error) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int frequency);
// nullopt (and `error`) when the file is missing, truncated or in a format not listed above.
std::optional<WavData> ReadWav(const std::string& path, std::string* error = nullptr);

}  // namespace engine
