/*
 * Clears each assigned trail on disable, skipping references that are empty.
 */
#include "game/gameplay/FixTrailEffect.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/render/TrailRenderer.h"

HAUL_COMPONENT(FixTrailEffect) { t.Field("trails", &FixTrailEffect::trails); }

void FixTrailEffect::OnDisable() {
    for (auto& trail : trails)
        if (trail) trail->Clear();
}
