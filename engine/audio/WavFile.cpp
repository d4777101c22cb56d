/*
 * Converts between sample vectors and RIFF/WAVE files. WriteWav assembles the complete file in
 * memory and writes it in one go. ReadWav loads the complete file, walks its chunks, remembers the
 * format chunk and returns as soon as it has decoded the first data chunk, so the format has to
 * come before the data. Numbers pass through the Put and Get helpers, which fix the byte order as
 * little-endian whatever the host uses.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/app/Log.h"

namespace engine {

namespace {
// Low byte first: 0x1234 is stored as 0x34, 0x12.
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Lets ReadWav report and leave in one statement; a caller that passed no error string just gets
// nullopt.
std::optional<WavData> Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}
}  // namespace

std::vector<float> WavData::Mono() const {
    // With no channels frames() is 0, so the loop and its division by channels are not reached.
    // Samples of an incomplete last frame are dropped.
    std::vector<float> out(frames());
    for (size_t f = 0; f < out.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
        out[f] = sum / channels;
    }
    return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int frequency) {
    std::string data;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    data += "RIFF";
    // The RIFF size counts what follows it: 4 bytes for WAVE, 8 + 16 for the format chunk and 8
    // for the data header make 36, plus the samples.
    Put32(data, 36 + bytes);
    data += "WAVEfmt ";
    Put32(data, 16);
    Put16(data, 1);  // PCM
    Put16(data, 1);  // mono
    Put32(data, static_cast<uint32_t>(frequency));
    // Bytes per second, then below it bytes per frame and bits per sample; all three follow from
    // one channel of 16 bits and must change together.
    Put32(data, static_cast<uint32_t>(frequency) * 2);
    Put16(data, 2);
    Put16(data, 16);
    data += "data";
    Put32(data, bytes);
    for (float v : samples) {
        // Clamping would let a NaN through, so values that are not finite become silence first.
        // Full scale maps to 32767 on both sides, which keeps 1.0 from overflowing 16 bits.
        const long s = std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f) * 32767.0f);
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file) {
        Log::Error("Cannot write sound file '" + path + "'");
        return false;
    }
    return true;
}

std::optional<WavData> ReadWav(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(error, "cannot open '" + path + "'");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The header is RIFF, a 4-byte size and WAVE. The size is not compared with the file length.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(error, "'" + path + "' is not a RIFF/WAVE file");
    WavData wav;
    int format = 0;
    int bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = Get32(&bytes[pos + 4]);
        const unsigned char* body = &bytes[pos + 8];
        // A writer that was killed may leave the data size unset; take what is there.
        size_t available = std::min<size_t>(size, bytes.size() - pos - 8);
        // A format chunk shorter than 16 bytes is passed over like an unknown one, and the data
        // chunk then fails for lack of a format.
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && available >= 16) {
            format = Get16(body);
            wav.channels = Get16(body + 2);
            wav.frequency = static_cast<int>(Get32(body + 4));
            bits = Get16(body + 14);
            // The format code is the first two bytes of the GUID at offset 24, so 26 bytes must be
            // present.
            if (format == 0xFFFE && available >= 26) format = Get16(body + 24);  // extensible: sub-format GUID
            haveFormat = true;
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            if (size == 0) available = bytes.size() - pos - 8;
            if (!haveFormat) return Fail(error, "'" + path + "': data before format");
            if (wav.channels <= 0) return Fail(error, "'" + path + "': no channels");
            if (format == 1 && bits == 16) {
                // An odd byte at the end is ignored. Dividing by 32768 maps -32768 to exactly -1
                // and 16384 to 0.5.
                for (size_t i = 0; i + 1 < available; i += 2)
                    wav.samples.push_back(static_cast<int16_t>(Get16(body + i)) / 32768.0f);
            } else if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 3 < available; i += 4) {
                    // Get32 settles the byte order, and memcpy then reinterprets the bits as a
                    // float without breaking aliasing rules.
                    uint32_t raw = Get32(body + i);
                    float v;
                    std::memcpy(&v, &raw, 4);
                    wav.samples.push_back(v);
                }
            } else {
                return Fail(error, "'" + path + "': unsupported sample format " + std::to_string(format) + "/" +
                                       std::to_string(bits) + " bit");
            }
            return wav;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: size 5
        // advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
        if (size == 0xFFFFFFFFu) break;
    }
    return Fail(error, "'" + path + "' has no sample data");
}

}  // namespace engine
