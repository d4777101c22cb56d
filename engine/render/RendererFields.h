#pragma once
// Scene-data fields shared by every Renderer type (include only in registration code).
#include "engine/data/ComponentRegistry.h"
#include "engine/render/Renderer.h"

namespace engine {

template <class T>
void RegisterRendererFields(ComponentTypeBuilder<T>& t) {
    t.FieldWith("material", [](T& r, const Json& j, BindContext& ctx) { return ReadValue(j, r.material, ctx); });
    t.FieldWith("castShadows", [](T& r, const Json& j, BindContext& ctx) { return ReadValue(j, r.castShadows, ctx); });
    t.FieldWith("receiveShadows", [](T& r, const Json& j, BindContext& ctx) { return ReadValue(j, r.receiveShadows, ctx); });
}

}  // namespace engine
