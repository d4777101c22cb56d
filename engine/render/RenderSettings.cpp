/*
 * Keeps a list of enabled settings components and answers which one is in force. Enabling appends
 * to the list and disabling removes, so the earliest enabled component that is still alive and
 * active wins.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <vector>

#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
// A function-local static is built on first use, so it doesn't depend on initialisation order
// between source files.
std::vector<RenderSettings*>& All() {
    static std::vector<RenderSettings*> all;
    return all;
}
}  // namespace

void RenderSettings::OnEnable() { All().push_back(this); }
// Removes every entry equal to this, so no pointer to it stays behind.
void RenderSettings::OnDisable() { std::erase(All(), this); }

const RenderSettings& RenderSettings::Current() {
    for (RenderSettings* s : All())
        if (s->IsAlive() && s->isActiveAndEnabled()) return *s;
    static const RenderSettings* defaults = new RenderSettings();  // lives for the process
    return *defaults;
}

HAUL_COMPONENT(RenderSettings) {
    t.Field("skyColor", &RenderSettings::skyColor);
    t.Field("horizonColor", &RenderSettings::horizonColor);
    t.Field("ambientSky", &RenderSettings::ambientSky);
    t.Field("ambientGround", &RenderSettings::ambientGround);
    t.Field("ambientIntensity", &RenderSettings::ambientIntensity);
    t.Field("fogStart", &RenderSettings::fogStart);
    t.Field("fogEnd", &RenderSettings::fogEnd);
}

}  // namespace engine
