#include "engine/ui/Graphic.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {
// Graphics made since the last TakeNew. Never freed: a graphic owned by a static object may be
// destroyed after every static here would have been.
struct NewGraphics {
    std::mutex mutex;
    std::vector<Graphic*> list;
};
NewGraphics& Made() {
    static NewGraphics* made = new NewGraphics;
    return *made;
}
}  // namespace

Graphic::Graphic() {
    NewGraphics& made = Made();
    std::lock_guard lock(made.mutex);
    made.list.push_back(this);
}

Graphic::~Graphic() {
    NewGraphics& made = Made();
    std::lock_guard lock(made.mutex);
    std::erase(made.list, this);
}

std::vector<Graphic*> Graphic::TakeNew() {
    NewGraphics& made = Made();
    std::lock_guard lock(made.mutex);
    return std::exchange(made.list, {});
}

UIRect Graphic::ScreenRect() const {
    RectTransform::Frame f;
    if (!RectTransform::Resolve(gameObject(), f)) return {};
    return f.rect;
}

bool Graphic::IsShown() const { return IsAlive() && !IsDestroying() && isActiveAndEnabled(); }

}  // namespace engine
