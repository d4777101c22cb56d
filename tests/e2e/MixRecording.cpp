/*
 * Prepares the environment for a game run that writes its sound mix to disk, then loads that mix
 * and measures it. The environment has to be in place before the run; loading afterwards yields
 * mono samples plus the trace wall time at which they begin. The measuring functions take times in
 * recording seconds and turn them into sample indices at the mix's rate. Clips are compared with
 * the mix index by index, with no resampling, so both must share one rate.
 */
#include "e2e/MixRecording.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"

namespace fs = std::filesystem;

std::vector<std::string> WaveRecordingEnv(const fs::path& dir) {
    const std::string confPath = (dir / "alsoft.conf").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts. `dir` must already exist, since opening a stream creates no folders.
    std::ofstream(confPath) << "[wave]\nfile = " << (dir / "mix.wav").string() << "\n";
    // In a sanitizer build the GL driver's allocations kept to the end would fail the game's exit.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + confPath,
            std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0"};
}

bool NoSoundDevice(const nlohmann::json& line) {
    const std::string text = line.value("text", "");
    return line.value("event", "") == "log" && text.rfind("Audio:", 0) == 0 &&
           (text.find("no sound device could be opened") != std::string::npos || text.find("refused a context") != std::string::npos);
}

// The skip checks come before the file is read, so a machine that cannot record reports `skip`
// rather than a missing recording. Pass a fresh `out`: only an `openWall` of 0 is filled in, from
// the first matching line, and it stays 0 if there is none.
bool LoadMixRecording(const fs::path& dir, const GameRun& run, MixRecording& out, std::string& skip, std::string& error) {
    if (run.output.find("cannot open a window") != std::string::npos) {
        skip = "no offscreen EGL window: " + run.output;
        return false;
    }
    for (auto& line : run.Events("log")) {
        if (NoSoundDevice(line)) {
            skip = "OpenAL Soft could not open its wave driver: " + run.output;
            return false;
        }
        if (line.value("text", "").rfind("Audio: playing on", 0) == 0 && out.openWall == 0) out.openWall = line.value("wall", 0.0);
    }
    auto wav = engine::ReadWav((dir / "mix.wav").string(), &error);
    if (!wav) return false;
    out.mix = wav->Mono();
    out.rate = wav->frequency;
    out.seconds = static_cast<double>(out.mix.size()) / out.rate;
    return true;
}

std::vector<float> Segment(const engine::AudioClip& clip, double from, double seconds, bool loop) {
    const auto& data = clip.Data();
    const size_t n = data.size();
    size_t first = static_cast<size_t>(std::max(0.0, from) * clip.frequency());
    size_t count = static_cast<size_t>(std::max(0.0, seconds) * clip.frequency());
    // A loop's start wraps into the clip: sample 2300 of a 1000-sample clip becomes 300. Otherwise
    // the segment is cut at the clip's end, and is empty when it starts past it.
    if (loop) first %= n;
    else count = first < n ? std::min(count, n - first) : 0;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = data[(first + i) % n];
    return out;
}

// Tries each sample offset in the range and divides the dot product by both energies, so loudness
// does not count: template {1, 2} against mix {2, 4} gives 10 / sqrt(5 * 20) = 1. Only scores
// above 0 are kept, and the earliest wins a tie.
Match BestMatch(const MixRecording& rec, const std::vector<float>& tpl, double from, double to) {
    Match best;
    double tplEnergy = 0;
    for (float v : tpl) tplEnergy += static_cast<double>(v) * v;
    if (tpl.empty() || tplEnergy <= 0 || tpl.size() > rec.mix.size()) return best;
    const long first = std::max(0L, std::lround(from * rec.rate));
    // The last offset still leaves room for the whole template, which keeps the inner loop inside
    // the mix.
    const long last = std::min(std::lround(to * rec.rate), static_cast<long>(rec.mix.size() - tpl.size()));
    for (long lag = first; lag <= last; ++lag) {
        const float* m = rec.mix.data() + lag;
        float dot = 0, energy = 0;
        for (size_t i = 0; i < tpl.size(); ++i) {
            dot += tpl[i] * m[i];
            energy += m[i] * m[i];
        }
        // A silent stretch would divide by zero.
        if (energy <= 0) continue;
        const double score = dot / std::sqrt(tplEnergy * energy);
        if (score > best.score) best = {static_cast<double>(lag) / rec.rate, score};
    }
    return best;
}

float PeakIn(const MixRecording& rec, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * rec.rate);
    const size_t b = std::min(rec.mix.size(), static_cast<size_t>(std::max(0.0, to) * rec.rate));
    float peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(rec.mix[i]));
    return peak;
}

float PeakBeside(const MixRecording& rec, const engine::AudioClip& loop, double clipAt, double from, double to) {
    // Sample indices throughout, so the clip lines up with the mix exactly where it was matched.
    const long start = std::lround(clipAt * rec.rate);
    // Not before the clip's start, because a negative `i - start` would become a huge index when
    // cast to size_t.
    const long a = std::max({0L, start, static_cast<long>(std::max(0.0, from) * rec.rate)});
    const long b = std::min(static_cast<long>(rec.mix.size()), static_cast<long>(std::max(0.0, to) * rec.rate));
    const auto& data = loop.Data();
    if (b <= a || data.empty()) return PeakIn(rec, from, to);
    auto clipAtSample = [&](long i) { return data[static_cast<size_t>(i - start) % data.size()]; };
    double dot = 0, energy = 0;
    for (long i = a; i < b; ++i) {
        dot += static_cast<double>(clipAtSample(i)) * rec.mix[i];
        energy += static_cast<double>(clipAtSample(i)) * clipAtSample(i);
    }
    // Least-squares gain: clip {1, -1} in mix {0.5, -0.5} gives 1 / 2 = 0.5, leaving a remainder
    // of 0.
    const double gain = energy > 0 ? dot / energy : 0;
    float peak = PeakIn(rec, from, static_cast<double>(a) / rec.rate);  // before the clip began
    for (long i = a; i < b; ++i) peak = std::max(peak, std::fabs(rec.mix[i] - static_cast<float>(gain * clipAtSample(i))));
    return peak;
}

MixRecording Without(const MixRecording& rec, const std::vector<KnownSound>& known, double from, double to) {
    MixRecording out = rec;
    const long a = std::max(0L, std::lround(from * rec.rate));
    const long b = std::min(static_cast<long>(rec.mix.size()), std::lround(to * rec.rate));
    if (b <= a) return out;
    // Each known sound over the stretch, sample for sample where it was matched (zero outside it).
    std::vector<std::vector<float>> columns;
    for (const KnownSound& k : known) {
        const auto& data = k.clip->Data();
        const long start = std::lround(k.at * rec.rate);
        std::vector<float> column(static_cast<size_t>(b - a), 0.0f);
        bool any = false;
        for (long i = std::max(a, start); i < b && !data.empty(); ++i) {
            const size_t n = static_cast<size_t>(i - start);
            if (!k.loop && n >= data.size()) break;
            column[static_cast<size_t>(i - a)] = data[n % data.size()];
            any = any || data[n % data.size()] != 0.0f;
        }
        // A sound that is silent or absent over the stretch has no gain to solve for.
        if (any) columns.push_back(std::move(column));
    }
    const size_t k = columns.size();
    if (k == 0) return out;
    // Normal equations G g = r, solved by Gaussian elimination with partial pivoting.
    std::vector<std::vector<double>> g(k, std::vector<double>(k + 1, 0.0));
    for (size_t i = 0; i < k; ++i) {
        for (size_t j = i; j < k; ++j) {
            double dot = 0;
            for (size_t n = 0; n < columns[i].size(); ++n) dot += static_cast<double>(columns[i][n]) * columns[j][n];
            g[i][j] = g[j][i] = dot;
        }
        double dot = 0;
        for (size_t n = 0; n < columns[i].size(); ++n) dot += static_cast<double>(columns[i][n]) * rec.mix[a + n];
        g[i][k] = dot;
    }
    for (size_t c = 0; c < k; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < k; ++r)
            if (std::fabs(g[r][c]) > std::fabs(g[pivot][c])) pivot = r;
        std::swap(g[c], g[pivot]);
        // Columns that depend on each other leave no pivot. The same sound listed twice, with
        // energy 2 and right side 1, reduces to gains 0.5 and 0, so it is subtracted just once.
        if (std::fabs(g[c][c]) < 1e-12) continue;
        // Clearing the rows above the pivot as well as below leaves a diagonal matrix, so each
        // gain is a single division without back substitution.
        for (size_t r = 0; r < k; ++r) {
            if (r == c) continue;
            const double f = g[r][c] / g[c][c];
            for (size_t j = c; j <= k; ++j) g[r][j] -= f * g[c][j];
        }
    }
    for (size_t i = 0; i < k; ++i) {
        const double gain = std::fabs(g[i][i]) < 1e-12 ? 0 : g[i][k] / g[i][i];
        for (size_t n = 0; n < columns[i].size(); ++n) out.mix[a + n] -= static_cast<float>(gain * columns[i][n]);
    }
    return out;
}
