/*
 * Keeps the enabled lights in the order they were enabled and offers the first usable one as the
 * main light.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

void Light::OnEnable() { Lights().push_back(this); }
// Disabling removes the entry and enabling appends it, so a light switched off and on again moves
// behind the others and may stop being main.
void Light::OnDisable() { std::erase(Lights(), this); }

Light* Light::main() {
    for (Light* l : Lights())
        if (l->IsAlive() && !l->IsDestroying() && l->isActiveAndEnabled()) return l;
    return nullptr;
}

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

HAUL_COMPONENT(Light) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength);
    t.Field("shadowDistance", &Light::shadowDistance);
    t.Field("shadowSoftness", &Light::shadowSoftness);
}

}  // namespace engine
