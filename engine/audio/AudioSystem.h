#pragma once
#include <vector>

#include "engine/loop/Engine.h"

namespace engine {

class AudioSource;

// Hooks audio into the frame: at the end of every frame it renders a little of the clips waiting
// for their samples (where there are no worker threads), starts delayed plays that are due and
// notices clips that have finished. Joins the engine when the first source appears.
class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();

    // Without worker threads, the time each frame gives to making synthesised clips (see
    // AudioClip::RenderPrepared): a long sound is made over many frames, none of them stalled.
    static constexpr double RENDER_SECONDS_PER_FRAME = 0.004;

    int Order() const override { return 300; }
    void OnFrameEnd() override;
    void OnShutdown() override;

    // Seconds of unscaled frame time since the process started (follows clip ends without a device).
    double Clock() const { return clock; }

    // Silences all sound output (a full-screen overlay is up) or gives it back, without stopping or
    // changing any source: the listener's gain goes to 0 and back to 1. Also applies to a device
    // opened later.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return suspended; }

    void OnEngineReset() override;

    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    const std::vector<AudioSource*>& Sources() const { return sources; }

private:
    AudioSystem() = default;
    void EnsureJoined();
    std::vector<AudioSource*> sources;
    double clock = 0;
    bool joined = false;
    bool suspended = false;
};

}  // namespace engine
