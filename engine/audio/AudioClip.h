#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A mono sound: float PCM samples in [-1, 1] at a sample rate. Immutable once built; the device
// copies it into an OpenAL buffer the first time it is played.
//
// A rendering cut into pieces: `render` is called for piece 0, 1, ... up to `pieces` - 1, in that
// order, then `finish` hands over the samples. A long sound made this way never stalls a frame
// where there are no worker threads: it is made a few pieces at a time at the ends of frames.
struct ClipRendering {
    size_t pieces = 0;
    std::function<void(size_t piece)> render;
    std::function<std::vector<float>()> finish;
};
// Every piece at once, on the calling thread.
std::vector<float> RenderWhole(ClipRendering rendering);

// A synthesised clip can be made before its samples: they are rendered the first time anything
// needs them (Data, samples, length, the OpenAL buffer), or ahead of that once Prepare is called:
// on a worker thread, or, without worker threads, piece by piece in RenderPrepared's time at the
// ends of frames. A run without sound never renders them.
class AudioClip {
public:
    using Renderer = std::function<std::vector<float>()>;
    // Makes a fresh rendering in pieces.
    using PieceRenderer = std::function<ClipRendering()>;
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    AudioClip(std::string name, Renderer render, int frequency);
    AudioClip(std::string name, PieceRenderer render, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples, int frequency);
    static std::shared_ptr<const AudioClip> CreateRendered(std::string name, Renderer render, int frequency);
    static std::shared_ptr<const AudioClip> CreateInPieces(std::string name, PieceRenderer render, int frequency);

    const std::string& name() const { return clipName; }
    int frequency() const { return sampleRate; }
    int channels() const { return 1; }
    int samples() const { return static_cast<int>(Data().size()); }
    float length() const { return sampleRate > 0 ? static_cast<float>(Data().size()) / sampleRate : 0.0f; }
    const std::vector<float>& Data() const;

    // Starts rendering the samples: on a worker thread (nothing when they are there or on their
    // way), or, without worker threads, by queueing the clip for RenderPrepared, in front of those
    // waiting already: a sound asked to play (AudioSource prepares it again) is made first.
    void Prepare() const;
    // True once the samples exist (always for a clip made from samples). Never renders anything.
    bool HasSamples() const;

    // Without worker threads: renders pieces of the queued clips, the most wanted first, until
    // `budgetSeconds` have gone by (at least one piece when any clip waits). Called at the end of
    // every frame; does nothing with worker threads.
    static void RenderPrepared(double budgetSeconds);
    // Worker threads are used where the build has them (not in the browser); tests switch them
    // off to follow the browser's way.
    static bool WorkerThreads();
    static void SetWorkerThreads(bool on);

    // The OpenAL buffer holding this clip on the open device (0 when there is no device).
    unsigned Buffer() const;

private:
    // These three with renderMutex held. TakeSamples does all that is left at once; RenderPiece the
    // next piece (or the finish), true once the samples are there.
    void TakeSamples() const;
    bool RenderPiece() const;
    void Keep(std::vector<float> samples) const;
    std::string clipName;
    mutable std::vector<float> data;
    int sampleRate;
    mutable std::mutex renderMutex;
    mutable PieceRenderer render;                       // empty once the samples are there (and only then)
    mutable std::future<std::vector<float>> rendering;  // Prepare's worker
    mutable std::optional<ClipRendering> inPieces;      // begun by RenderPrepared
    mutable size_t nextPiece = 0;
    mutable unsigned buffer = 0;
    mutable uint64_t bufferGeneration = 0;  // device generation the buffer belongs to
};

}  // namespace engine
