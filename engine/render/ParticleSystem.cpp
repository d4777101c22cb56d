/*
 * Simulates short-lived particles fired in timed bursts. Play restarts the schedule and fires the
 * first burst at once; Update fires the others as they fall due, then moves, ages and removes
 * particles. The end of the schedule, or Stop without clearing, only ends new bursts: particles
 * already in flight live out their time.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/app/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RendererFields.h"
#include "engine/scene/Transform.h"

namespace engine {

void ParticleSystem::Awake() {
    castShadows = false;
    // Must come before Play, whose first burst already draws random numbers; the same seed then
    // repeats the same sequence.
    rng.seed(uint32_t(seed));
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing = true;
    elapsed = 0;
    burstsDone = 0;
    Burst();
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) live.clear();
}

void ParticleSystem::Burst() {
    std::uniform_real_distribution<float> u(-1, 1), u01(0, 1);
    // `area` is a full extent centred on the object in its local space. The result is a world
    // position, so particles don't follow the object afterwards.
    glm::vec3 centre = transform().TransformPoint(glm::vec3(u(rng), u(rng), u(rng)) * area * 0.5f);
    // One colour is picked for the whole burst, white if the list is empty. The modulo catches a
    // product that rounds up to the list's size.
    glm::vec4 color = colors.empty() ? glm::vec4(1) : colors[size_t(u01(rng) * colors.size()) % colors.size()];
    for (int i = 0; i < burstCount; ++i) {
        // Uniform direction on the sphere.
        float z = u(rng), a = u01(rng) * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
        // r makes the vector unit length: z = 0.6 gives r = 0.8.
        glm::vec3 dir(r * std::cos(a), r * std::sin(a), z);
        float speed = startSpeed * (0.75f + 0.25f * u01(rng));
        glm::vec4 c = color;
        if (u01(rng) < 0.2f) c = glm::mix(color, glm::vec4(1), 0.6f);  // a few bright sparks
        // Lifetimes vary from 70% to 100% of the set value, so a burst thins out instead of
        // vanishing at once.
        live.push_back({centre, dir * speed, c, 0, startLifetime * (0.7f + 0.3f * u01(rng)), startSize});
    }
    ++burstsDone;
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime;
    if (playing) {
        elapsed += dt;
        // The first burst falls at 0 and the last at `duration`: 4 bursts over 3 seconds come 1
        // second apart. A single burst would divide by zero, hence the test. The loop below can
        // fire several in one long frame to catch up.
        float interval = bursts > 1 ? duration / float(bursts - 1) : 0;
        while (burstsDone < bursts && elapsed >= interval * float(burstsDone)) Burst();
        if (burstsDone >= bursts) playing = false;
    }
    // Exponential decay makes drag independent of frame rate, as two half steps multiply to the
    // same factor as one whole step.
    float keep = std::exp(-drag * dt);
    for (Particle& p : live) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(live, [](const Particle& p) { return p.age >= p.lifetime; });
}

HAUL_COMPONENT(ParticleSystem) {
    RegisterRendererFields(t);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("drag", &ParticleSystem::drag);
    t.Field("area", &ParticleSystem::area);
    // Colours as [r, g, b, a] arrays or "#RRGGBB" texts, like every other colour field.
    t.FieldWith("colors", [](ParticleSystem& ps, const Json& j, BindContext& ctx) {
        size_t n;
        if (!IsJsonArray(j, n)) {
            ctx.error = "expected an array of colours";
            return false;
        }
        // Filled aside, so one bad entry leaves the current colours as they were.
        std::vector<glm::vec4> colors(n);
        for (size_t i = 0; i < n; ++i)
            if (!ReadColor(JsonAt(j, i), colors[i], ctx.error)) {
                ctx.error = "colour " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        ps.colors = std::move(colors);
        return true;
    });
    t.Field("additive", &ParticleSystem::additive);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("seed", &ParticleSystem::seed);
    t.Method("Play", &ParticleSystem::Play);
}

}  // namespace engine
