#include "engine/ui/Graphic.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {
std::mutex newGraphicsMutex;
std::vector<Graphic*> newGraphics;
}  // namespace

Graphic::Graphic() {
    std::lock_guard lock(newGraphicsMutex);
    newGraphics.push_back(this);
}

Graphic::~Graphic() {
    std::lock_guard lock(newGraphicsMutex);
    std::erase(newGraphics, this);
}

std::vector<Graphic*> Graphic::TakeNew() {
    std::lock_guard lock(newGraphicsMutex);
    return std::exchange(newGraphics, {});
}

UIRect Graphic::ScreenRect() const {
    RectTransform::Frame f;
    if (!RectTransform::Resolve(gameObject(), f)) return {};
    return f.rect;
}

bool Graphic::IsShown() const { return IsAlive() && !IsDestroying() && isActiveAndEnabled(); }

}  // namespace engine
