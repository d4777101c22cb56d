#include "game/gameplay/StrapHold.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/math/Polyline.h"

namespace {

constexpr float PI = 3.14159265f;

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float span = glm::dot(d, d);
    const float t = span < 1e-12f ? 0.0f : std::clamp(glm::dot(p - a, d) / span, 0.0f, 1.0f);
    return glm::distance(p, a + d * t);
}

bool SegmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    auto side = [](glm::vec2 o, glm::vec2 p, glm::vec2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Distance from the segment a-b to a box's area (0 when they meet).
float SegmentBoxDistance(glm::vec2 a, glm::vec2 b, const StrapHold::Shape& box) {
    const glm::vec2 corners[4] = {
        {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}, {box.left, box.top}};
    if (box.Distance(a) == 0 || box.Distance(b) == 0) return 0;
    float best = std::min(box.Distance(a), box.Distance(b));
    for (int i = 0; i < 4; ++i) {
        if (SegmentsCross(a, b, corners[i], corners[(i + 1) % 4])) return 0;
        best = std::min(best, SegmentDistance(corners[i], a, b));
    }
    return best;
}

float PathDistance(const std::vector<glm::vec2>& path, const StrapHold::Shape& shape) {
    float best = 1e30f;
    if (path.size() == 1) return shape.Distance(path[0]);
    for (size_t i = 1; i < path.size(); ++i) {
        if (shape.Round())
            best = std::min(best, std::max(0.0f, SegmentDistance(shape.centre, path[i - 1], path[i]) - shape.radius));
        else best = std::min(best, SegmentBoxDistance(path[i - 1], path[i], shape));
    }
    return best;
}

}  // namespace

StrapHold::Shape StrapHold::Shape::Box(float left, float right, float bottom, float top) {
    Shape s;
    s.left = left;
    s.right = right;
    s.bottom = bottom;
    s.top = top;
    s.centre = {(left + right) * 0.5f, (bottom + top) * 0.5f};
    return s;
}

StrapHold::Shape StrapHold::Shape::Circle(glm::vec2 centre, float radius) {
    Shape s = Box(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius);
    s.centre = centre;
    s.radius = radius;
    return s;
}

float StrapHold::Shape::TopAt(float x) const {
    if (!Round()) return top;
    const float dx = x - centre.x;
    return centre.y + std::sqrt(std::max(0.0f, radius * radius - dx * dx));
}

float StrapHold::Shape::Distance(glm::vec2 p) const {
    if (Round()) return std::max(0.0f, glm::distance(p, centre) - radius);
    const glm::vec2 d(std::max({left - p.x, 0.0f, p.x - right}), std::max({bottom - p.y, 0.0f, p.y - top}));
    return glm::length(d);
}

std::vector<glm::vec2> StrapHold::Shape::UpperCorners(float grow) const {
    if (!Round()) return {{left, top + grow}, {right, top + grow}};
    constexpr int SIDES = 24;
    const float r = radius + grow, outer = r / std::cos(PI / (2 * SIDES));
    std::vector<glm::vec2> out{{centre.x - r, centre.y}, {centre.x + r, centre.y}};
    for (int k = 0; k < SIDES; ++k) {
        const float a = PI * (static_cast<float>(k) + 0.5f) / SIDES;
        out.emplace_back(centre.x + outer * std::cos(a), centre.y + outer * std::sin(a));
    }
    return out;
}

bool StrapHold::Meets(const std::vector<glm::vec2>& path, float boneRadius, const Shape& catchShape) {
    return !path.empty() && PathDistance(path, catchShape) < boneRadius;
}

std::vector<bool> StrapHold::Holds(const std::vector<glm::vec2>& path, float boneRadius,
                                   const std::vector<Item>& items) {
    std::vector<bool> out;
    for (const Item& item : items) out.push_back(item.catches && Meets(path, boneRadius, item.catchShape));
    return out;
}

std::vector<glm::vec2> StrapHold::UpperHull(std::vector<glm::vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    std::vector<glm::vec2> hull;
    for (const glm::vec2& p : pts) {
        while (hull.size() >= 2) {
            const glm::vec2 a = hull[hull.size() - 2], b = hull.back();
            if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) break;  // b stays above a-p
            hull.pop_back();
        }
        hull.push_back(p);
    }
    return hull;
}

std::optional<float> StrapHold::HeightAt(const std::vector<glm::vec2>& line, float x) {
    std::optional<float> best;
    for (size_t i = 1; i < line.size(); ++i) {
        const glm::vec2 a = line[i - 1], b = line[i];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
        const float y = std::fabs(b.x - a.x) < 1e-6f ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        best = std::max(best.value_or(y), y);
    }
    return best;
}

std::optional<float> StrapHold::StackTopAt(const std::vector<Item>& items, float x) {
    std::optional<float> best;
    for (const Item& item : items)
        for (const Shape& s : item.solid)
            if (s.left <= x && x <= s.right) best = std::max(best.value_or(-1e30f), s.TopAt(x));
    return best;
}

void StrapHold::Extent(const Item& item, float& left, float& right) {
    left = 1e30f;
    right = -1e30f;
    for (const Shape& s : item.solid) {
        left = std::min(left, s.left);
        right = std::max(right, s.right);
    }
}

std::vector<glm::vec2> StrapHold::LyingPath(glm::vec2 from, glm::vec2 to, const std::vector<Item>& items,
                                            const std::vector<bool>& held, float halfWidth, float longest) {
    const bool flip = from.x > to.x;
    if (flip) std::swap(from, to);
    constexpr float TOUCHING = 0.005f;  // closer than this over an item, the line lies on it
    constexpr int SAMPLES = 24;
    constexpr float CROWN = 0.02f;
    constexpr float EDGE = 0.01f;  // how far below its highest point an outline's top still counts
    // Taut from a to b over every outline between them: the corners of what it holds grown by the
    // half width, those of what it misses by the catch's reach too (pressed onto one item, the line
    // never comes down closer to a loose one than the rope itself passes).
    auto taut = [&](glm::vec2 a, glm::vec2 b) {
        std::vector<glm::vec2> pts{a, b};
        for (size_t i = 0; i < items.size(); ++i) {
            const float grow = halfWidth + (i < held.size() && held[i] ? 0.0f : CATCH_HEIGHT);
            for (const Shape& s : items[i].solid)
                for (const glm::vec2& p : s.UpperCorners(grow))
                    if (a.x < p.x && p.x < b.x) pts.push_back(p);
        }
        std::vector<glm::vec2> hull = UpperHull(std::move(pts));
        hull.front() = a;
        hull.back() = b;
        return hull;
    };
    // How a held item is pressed: onto the whole of its top, bent over only the left or the right
    // end of its top (a strap on its way up to a taller neighbour, or down to a buckle beside it,
    // lies on that corner), or not at all.
    enum Press { WHOLE, LEFT_END, RIGHT_END, NOT };
    std::vector<bool> pressed(items.size(), false);
    std::vector<Press> press(items.size(), NOT);
    for (size_t i = 0; i < items.size() && i < held.size(); ++i) press[i] = held[i] ? WHOLE : NOT;
    // Presses the line from a to b down onto the held item it stands highest above, then the two
    // pieces either side of it, until it lies on every held item between a and b.
    std::function<std::vector<glm::vec2>(glm::vec2, glm::vec2)> lay = [&](glm::vec2 a, glm::vec2 b) {
        std::vector<glm::vec2> line = taut(a, b);
        int worst = -1;
        float worstGap = TOUCHING, worstLeft = 0, worstRight = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (press[i] == NOT || pressed[i]) continue;
            float left, right;
            Extent(items[i], left, right);
            left = std::max(left, a.x + 1e-3f);
            right = std::min(right, b.x - 1e-3f);
            if (left >= right) continue;
            float gap = 1e30f;
            // Inside its edges: a neighbour touching it there is not its top.
            const float edge = std::min(EDGE, (right - left) * 0.25f);
            for (int k = 0; k <= SAMPLES; ++k) {
                const float x = left + edge + (right - left - 2 * edge) * static_cast<float>(k) / SAMPLES;
                const auto y = HeightAt(line, x);
                const auto top = StackTopAt(items, x);
                if (y && top) gap = std::min(gap, *y - halfWidth - *top);
            }
            if (gap < 1e29f && gap > worstGap) {
                worst = static_cast<int>(i);
                worstGap = gap;
                worstLeft = left;
                worstRight = right;
            }
        }
        if (worst < 0) return line;
        pressed[static_cast<size_t>(worst)] = true;
        // The top of the item's stack, as a line lying on it: the highest points of the held
        // outlines over the item (a box's top, the crown of a drum); the line runs taut to them
        // either side and between them (over a loose item standing on it).
        std::vector<glm::vec2> top;
        float highest = -1e30f;
        const float edge = std::min(EDGE, (worstRight - worstLeft) * 0.25f);
        for (size_t j = 0; j < items.size(); ++j)
            for (const Shape& s : items[j].solid) {
                if (j >= held.size() || !held[j]) continue;  // a loose item on it keeps its daylight
                if (s.right <= worstLeft + edge || s.left >= worstRight - edge) continue;  // a neighbour
                for (const glm::vec2& p : s.UpperCorners(halfWidth))
                    if (worstLeft <= p.x && p.x <= worstRight) {
                        top.push_back(p);
                        highest = std::max(highest, p.y);
                    }
            }
        std::erase_if(top, [&](const glm::vec2& p) { return p.y < highest - CROWN; });
        top = UpperHull(std::move(top));
        if (top.empty()) return line;
        if (press[static_cast<size_t>(worst)] == LEFT_END) top = {top.front()};
        if (press[static_cast<size_t>(worst)] == RIGHT_END) top = {top.back()};
        std::vector<glm::vec2> out = lay(a, top.front());
        for (size_t k = 1; k <= top.size(); ++k) {
            const std::vector<glm::vec2> piece = lay(top[k - 1], k < top.size() ? top[k] : b);
            out.insert(out.end(), piece.begin() + 1, piece.end());
        }
        return out;
    };
    std::vector<glm::vec2> out = lay(from, to);
    // A strap is no longer than its rope: while pressing it down makes it longer than `longest`, a
    // held item is pressed less, first onto just one end of its top rather than along all of it,
    // then not at all: of those steps, one that brings the strap within `longest` while still
    // bending it over an end, otherwise the one that shortens it most.
    while (engine::PolylineLength(out) > longest) {
        int best = -1;
        Press bestPress = NOT;
        float shortest = engine::PolylineLength(out);
        bool bestFits = false, bestKeepsContact = false;
        const std::vector<bool> wasPressed = pressed;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!wasPressed[i]) continue;
            const Press was = press[i];
            std::vector<Press> steps{NOT};
            if (was == WHOLE) steps = {LEFT_END, RIGHT_END, NOT};
            for (Press step : steps) {
                press[i] = step;
                std::fill(pressed.begin(), pressed.end(), false);
                const float l = engine::PolylineLength(lay(from, to));
                const bool fits = l <= longest, keepsContact = step != NOT;
                bool better = l < shortest;
                if (fits != bestFits) better = fits;
                else if (fits && keepsContact != bestKeepsContact) better = keepsContact;
                if (better) {
                    best = static_cast<int>(i);
                    bestPress = step;
                    shortest = l;
                    bestFits = fits;
                    bestKeepsContact = keepsContact;
                }
            }
            press[i] = was;
        }
        if (best < 0) break;
        press[static_cast<size_t>(best)] = bestPress;
        std::fill(pressed.begin(), pressed.end(), false);
        out = lay(from, to);
    }
    if (flip) std::reverse(out.begin(), out.end());
    return out;
}
