/*
 * Works out where an image's picture lands inside its rectangle and lists the fields that scene
 * data can set.
 */
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

UIRect Image::DrawRect() const {
    UIRect r = ScreenRect();
    if (!preserveAspect || !sprite) return r;
    glm::vec2 size = r.size();
    float pictureAspect = float(sprite->width()) / float(sprite->height());
    glm::vec2 fit = size;
    // The side with room to spare shrinks: a square picture in a 200 x 100 rectangle compares 2
    // with 1, so the width becomes 100, leaving 50 free on either side. The lower bound keeps a
    // rectangle of no height from dividing by zero.
    if (size.x / std::max(1e-6f, size.y) > pictureAspect) fit.x = size.y * pictureAspect;
    else fit.y = size.x / pictureAspect;
    glm::vec2 c = r.center();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

namespace {
// Passes ReadColor's message on through ctx.error, where the binding code expects it.
bool ReadColorField(const Json& j, glm::vec4& out, BindContext& ctx) {
    std::string error;
    if (!ReadColor(j, out, error)) {
        ctx.error = error;
        return false;
    }
    return true;
}
}  // namespace

HAUL_COMPONENT(Image) {
    t.FieldWith("color", [](Image& i, const Json& j, BindContext& ctx) { return ReadColorField(j, i.color, ctx); });
    t.Field("raycastTarget", &Image::raycastTarget);
    t.Field("sprite", &Image::sprite);
    t.Field("cornerRadius", &Image::cornerRadius);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.FieldWith("shadowColor", [](Image& i, const Json& j, BindContext& ctx) { return ReadColorField(j, i.shadowColor, ctx); });
    t.Field("shadowOffset", &Image::shadowOffset);
    t.Field("shadowBlur", &Image::shadowBlur);
}

}  // namespace engine
