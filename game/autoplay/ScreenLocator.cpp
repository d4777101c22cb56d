#include "game/autoplay/ScreenLocator.h"

#include <string>
#include <vector>

#include "engine/app/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace {

std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

engine::GameObject* Descend(engine::GameObject& from, const std::vector<std::string_view>& parts, size_t index) {
    if (index == parts.size()) return &from;
    engine::Transform& t = from.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->gameObject();
        if (child.name == parts[index] && child.activeInHierarchy())
            if (auto* found = Descend(child, parts, index + 1)) return found;
    }
    return nullptr;
}

}  // namespace

engine::GameObject* ScreenLocator::Find(std::string_view path) {
    auto parts = Split(path);
    if (parts.empty()) return nullptr;
    engine::GameObject* found = nullptr;
    engine::ForEachObject([&](engine::GameObject& go) {
        if (found || go.IsDestroying() || go.name != parts[0] || !go.activeInHierarchy()) return;
        found = Descend(go, parts, 1);
    });
    return found;
}

std::optional<glm::vec2> ScreenLocator::ScreenPoint(const engine::GameObject& object) {
    engine::RectTransform::Frame frame;
    if (engine::RectTransform::Resolve(object, frame)) return frame.rect.center();
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    glm::vec3 p = camera->WorldToScreenPoint(object.transform().position());
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= engine::Screen::width || p.y >= engine::Screen::height) return std::nullopt;
    return glm::vec2(p.x, p.y);
}

std::optional<glm::vec2> ScreenLocator::ScreenPoint(std::string_view path) {
    engine::GameObject* object = Find(path);
    if (!object) return std::nullopt;
    return ScreenPoint(*object);
}
