/*
 * Gathers debug segments from registered sources and from single Line calls into one list per
 * Collect.
 */
#include "engine/render/DebugDraw.h"

#include <map>

namespace engine {

namespace {
std::map<int, DebugDraw::Source> _sources;
int _nextId = 1;
std::vector<DebugLine> _frameLines;
}  // namespace

int DebugDraw::AddSource(Source source) {
    _sources[_nextId] = std::move(source);
    return _nextId++;
}

void DebugDraw::RemoveSource(int id) { _sources.erase(id); }

void DebugDraw::Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    _frameLines.push_back({from, to, color});
}

std::vector<DebugLine> DebugDraw::Collect() {
    std::vector<DebugLine> out;
    // The swap empties the shared list, so Line segments are handed out once, while sources are
    // asked again on each call.
    out.swap(_frameLines);
    for (auto& [id, source] : _sources)
        if (source) source(out);
    return out;
}

}  // namespace engine
