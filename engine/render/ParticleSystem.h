#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// Bursts of glowing particles (fireworks). Play() fires `bursts` bursts spread over `duration`
// seconds at random points within `area` around the object; each burst throws `burstCount`
// particles outward at `startSpeed`, pulled by gravity and slowed by drag, fading over their
// lifetime. Particles live in world space and are simulated every frame, with or without a window.
class ParticleSystem : public Renderer {
public:
    int bursts = 5;
    int burstCount = 60;
    float duration = 1.5f;
    float startSpeed = 4;
    float startLifetime = 1.4f;
    float startSize = 0.18f;
    float gravity = 3;     // units/s² downward
    float drag = 1.2f;     // fraction of speed lost per second
    glm::vec3 area{3, 2, 0.5f};
    std::vector<glm::vec4> colors{{1, 0.35f, 0.3f, 1}, {1, 0.85f, 0.3f, 1}, {0.35f, 0.8f, 1, 1},
                                  {0.5f, 1, 0.45f, 1}, {1, 0.5f, 0.95f, 1}};
    bool playOnAwake = false;
    int seed = 1;
    // Additive particles glow (and wash out against a bright sky); otherwise ordinary blending.
    bool additive = true;

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        glm::vec4 color;
        float age;
        float lifetime;
        float size;
    };

    void Play();
    void Stop(bool clear = true);
    bool isPlaying() const { return playing || !live.empty(); }
    int particleCount() const { return int(live.size()); }
    const std::vector<Particle>& particles() const { return live; }

    void Awake() override;
    void Update() override;

private:
    void Burst();
    std::vector<Particle> live;
    std::mt19937 rng{1};
    bool playing = false;
    float elapsed = 0;
    int burstsDone = 0;
};

}  // namespace engine
