#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

// What a strap holds and how it lies on the load, as plane geometry in the strap's plane (x across
// the vehicle, y up), apart from the bodies and the components that own them.
//
// Every item carries a catch that reaches CATCH_HEIGHT above the top of its stack (a box over a
// square item, a disk round a rolling one); a rope holds the item when one of its bones meets that
// catch, which is the touch that locks the item onto the vehicle when the drive begins.
struct StrapHold {
    static constexpr float CATCH_HEIGHT = 0.3f;

    // An outline: a box (left..right, bottom..top) or, with a radius, a circle about `centre`.
    struct Shape {
        float left = 0, right = 0, bottom = 0, top = 0;
        glm::vec2 centre{0};
        float radius = 0;

        static Shape Box(float left, float right, float bottom, float top);
        static Shape Circle(glm::vec2 centre, float radius);
        bool Round() const { return radius > 0; }
        // How high the outline stands over x (only meaningful for left <= x <= right).
        float TopAt(float x) const;
        // Distance from p to the outline's area (0 inside it).
        float Distance(glm::vec2 p) const;
        // The points of the outline, grown by `grow`, a line laid over it may bend on: a box's top
        // corners, or the upper half of a circle as a polygon round it.
        std::vector<glm::vec2> UpperCorners(float grow) const;
    };

    // One item: the outlines of its solid shape and its catch.
    struct Item {
        std::vector<Shape> solid;
        Shape catchShape;
        bool catches = false;  // it has a catch at all
    };

    // Whether a rope whose bones (of radius `boneRadius`) are centred along `path` meets `catchShape`.
    static bool Meets(const std::vector<glm::vec2>& path, float boneRadius, const Shape& catchShape);
    // Which of `items` that rope holds.
    static std::vector<bool> Holds(const std::vector<glm::vec2>& path, float boneRadius,
                                   const std::vector<Item>& items);

    // Upper convex hull of points (the way a taut line runs over them), from the lowest x to the highest.
    static std::vector<glm::vec2> UpperHull(std::vector<glm::vec2> pts);
    // Height of the polyline over x (its highest crossing), if it passes over x.
    static std::optional<float> HeightAt(const std::vector<glm::vec2>& line, float x);

    // The line along which a strap `halfWidth` thick is drawn from `from` to `to`: taut over every
    // item's outline and pressed down onto the top of each item it holds (`held`), so that it lies
    // on what it holds and stands off what it misses; pressed onto no more of them than keeps it
    // within `longest` (bent over just one end of an item's top where lying along all of it would
    // take more).
    static std::vector<glm::vec2> LyingPath(glm::vec2 from, glm::vec2 to, const std::vector<Item>& items,
                                            const std::vector<bool>& held, float halfWidth, float longest = 1e30f);
    // The top of the stack at x: the highest solid outline of any item there (none: nothing there).
    static std::optional<float> StackTopAt(const std::vector<Item>& items, float x);
    // An item's extent across the vehicle.
    static void Extent(const Item& item, float& left, float& right);
};
