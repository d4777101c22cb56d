#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct DebugLine {
    glm::vec3 from, to;
    glm::vec4 color{0, 1, 0, 1};
};

// Overlay of line segments drawn on top of the 3D view while `enabled` (F3 in the window toggles
// it). Modules that want to show themselves (the physics debug view) install a source that is
// asked for its segments each drawn frame; Line() adds a segment for the current frame only.
class DebugDraw {
public:
    using Source = std::function<void(std::vector<DebugLine>& out)>;
    static inline bool enabled = false;
    // Returns an id for RemoveSource.
    static int AddSource(Source source);
    static void RemoveSource(int id);
    static void Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color = {0, 1, 0, 1});
    // Every segment of this frame (sources and Line calls); clears the Line list.
    static std::vector<DebugLine> Collect();
};

}  // namespace engine
