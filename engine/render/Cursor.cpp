/*
 * Holds the pointer picture, its hotspot and its mode as one shared state; SetCursor replaces the
 * three together and Reset restores the defaults.
 */
#include "engine/render/Cursor.h"

#include "engine/app/EngineState.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
std::shared_ptr<Texture> _texture;
glm::vec2 _hotspot{0};
CursorMode _mode = CursorMode::AUTO;
// Registers Reset during static initialisation; the constant just gives that call a place to run.
const int _reset = EngineState::AddReset([] { Cursor::Reset(); });
}  // namespace

void Cursor::SetCursor(std::shared_ptr<Texture> texture, glm::vec2 hotspot, CursorMode mode) {
    _texture = std::move(texture);
    _hotspot = hotspot;
    _mode = mode;
}

const std::shared_ptr<Texture>& Cursor::texture() { return _texture; }
glm::vec2 Cursor::hotspot() { return _hotspot; }
CursorMode Cursor::mode() { return _mode; }

void Cursor::Reset() {
    _texture.reset();
    _hotspot = glm::vec2(0);
    _mode = CursorMode::AUTO;
    visible = true;
}

}  // namespace engine
