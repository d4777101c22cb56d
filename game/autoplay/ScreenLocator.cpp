/*
 * Finds objects by path and works out where on the screen a pointer should go to reach them. A
 * path leads to an active object, and the object to a point: the centre of its rectangle if it has
 * one, otherwise its world position seen through the main camera. Drops and drags build on the
 * same steps, with an offset for buckles and a route that lifts the pointer over the load. An
 * empty result means there is nowhere to point at present.
 */
#include "game/autoplay/ScreenLocator.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/StuffBehavior.h"

namespace {

// Empty parts are left out, so "/a//b/" gives "a" and "b". The parts are views into the path and
// must not outlive its text.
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

// Searches depth first and backs out of dead ends: if the first child with a matching name lacks
// the rest of the path, a later sibling of the same name is tried.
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
    // The first part may name an object at any depth, not just a root. The visit cannot be cut
    // short, so once something is found the remaining objects are passed over.
    engine::ForEachObject([&](engine::GameObject& go) {
        if (found || go.IsDestroying() || go.name != parts[0] || !go.activeInHierarchy()) return;
        found = Descend(go, parts, 1);
    });
    return found;
}

std::optional<glm::vec2> ScreenLocator::ScreenPoint(const engine::GameObject& object) {
    engine::RectTransform::Frame frame;
    // A rectangle's centre is returned as it is, without the screen bounds test that world points
    // go through.
    if (engine::RectTransform::Resolve(object, frame)) return frame.rect.center();
    return ScreenPoint(object.transform().position());
}

std::optional<glm::vec2> ScreenLocator::ScreenPoint(const glm::vec3& world) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    glm::vec3 p = camera->WorldToScreenPoint(world);
    // Rejects points behind the camera or off the screen. The far edges are exclusive: on a screen
    // 540 wide, x = 539 passes and x = 540 does not.
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= engine::Screen::width || p.y >= engine::Screen::height) return std::nullopt;
    return glm::vec2(p.x, p.y);
}

std::optional<glm::vec3> ScreenLocator::DropPoint(std::string_view path) {
    engine::GameObject* object = Find(path);
    if (!object) return std::nullopt;
    engine::Transform& t = object->transform();
    // A buckle is not aimed at directly: the point is moved along its right axis and then by the
    // drop offset in x and y.
    if (object->GetComponent<BuckleBehavior>()) return t.position() + t.right() + glm::vec3(dropOffset, 0.0f);
    return t.position();
}

namespace {

// Upper hull, from `a` to `b`, of the two ends and the load's top corners between them (lifted),
// in the plane of the strap (x, y; z taken from `a`).
std::vector<glm::vec3> PathOverLoad(glm::vec3 a, glm::vec3 b, float lift) {
    std::vector<glm::vec2> points{{a.x, a.y}, {b.x, b.y}};
    float lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("Stuff")) {
        // The item's outline: the bounds of its solid colliders, not of the catch that reaches above it.
        bool any = false;
        // The bounds start inside out, so the first collider replaces them whatever its position.
        glm::vec3 min(1e9f), max(-1e9f);
        for (engine::Collider* c : StuffBehavior::SolidColliders(*item)) {
            glm::vec3 lo3, hi3;
            c->GetBounds(lo3, hi3);
            min = glm::min(min, lo3);
            max = glm::max(max, hi3);
            any = true;
        }
        // Without a solid collider the bounds are still inside out and would give meaningless
        // corners.
        if (!any) continue;
        // The corners are moved outwards as well as up: an item from x = 1 to 3 with its top at 2
        // and a lift of 0.5 gives (0.5, 2.5) and (3.5, 2.5). Corners not strictly between the two
        // ends are left out, so the ends remain the ends of the hull.
        for (float x : {min.x - lift, max.x + lift})
            if (x > lo && x < hi) points.emplace_back(x, max.y + lift);
    }
    std::sort(points.begin(), points.end(), [](glm::vec2 p, glm::vec2 q) { return p.x < q.x; });
    std::vector<glm::vec2> hull;
    for (glm::vec2 p : points) {
        while (hull.size() >= 2) {
            // The cross product tells which way the path turns at the last point kept. From (0,0)
            // over (2,1) to (4,0) it is 2*0 - 1*4 = -4, so (2,1) stays; to (3,4) it is 2*4 - 1*3 =
            // 5, so (2,1) lies below the line and goes.
            glm::vec2 u = hull.back() - hull[hull.size() - 2], v = p - hull[hull.size() - 2];
            if (u.x * v.y - u.y * v.x < 0) break;  // keeps a right turn: the hull bends down
            hull.pop_back();
        }
        hull.push_back(p);
    }
    // The hull was built from left to right, so a drag going left needs it turned round.
    if (a.x > b.x) std::reverse(hull.begin(), hull.end());
    std::vector<glm::vec3> out;
    // Both ends are skipped because the drag adds its own start and end; a hull of just the two
    // ends gives no points and a straight drag.
    for (size_t i = 1; i + 1 < hull.size(); ++i) out.emplace_back(hull[i].x, hull[i].y, a.z);
    return out;
}

}  // namespace

std::function<std::vector<glm::vec2>()> ScreenLocator::OverTheLoad(const std::string& from, const std::string& to, float lift) {
    // Worked out once, when the drag starts: the load stands still while it runs.
    auto corners = std::make_shared<std::optional<std::vector<glm::vec3>>>();
    // The corners sit behind a shared pointer, so copies of this function use the same result.
    // They are kept as world points and projected on each call, which lets the route follow a
    // moving camera.
    return [=] {
        if (!*corners) {
            engine::GameObject* clip = Find(from);
            auto drop = DropPoint(to);
            *corners = clip && drop ? PathOverLoad(clip->transform().position(), *drop, lift) : std::vector<glm::vec3>{};
        }
        std::vector<glm::vec2> out;
        // A corner that is off the screen is left out, and the route runs straight between its
        // neighbours.
        for (const glm::vec3& w : **corners)
            if (auto p = ScreenPoint(w)) out.push_back(*p);
        return out;
    };
}

// The drop point is projected as a world position, even for an object that has a rectangle.
std::optional<glm::vec2> ScreenLocator::DropScreenPoint(std::string_view path) {
    auto at = DropPoint(path);
    if (!at) return std::nullopt;
    return ScreenPoint(*at);
}

std::optional<glm::vec2> ScreenLocator::ScreenPoint(std::string_view path) {
    engine::GameObject* object = Find(path);
    if (!object) return std::nullopt;
    return ScreenPoint(*object);
}
