#include "engine/ui/Graphic.h"

namespace engine {

UIRect Graphic::ScreenRect() const {
    RectTransform::Frame f;
    if (!RectTransform::Resolve(gameObject(), f)) return {};
    return f.rect;
}

bool Graphic::IsShown() const { return IsAlive() && !IsDestroying() && isActiveAndEnabled(); }

}  // namespace engine
