#pragma once
#include <memory>

#include <glm/glm.hpp>

namespace engine {

class Texture;

enum class CursorMode { AUTO, FORCE_SOFTWARE };

// The pointer cursor. With a picture in FORCE_SOFTWARE (or AUTO) mode the renderer hides the system
// cursor and draws the picture itself at the pointer, `hotspot` (picture pixels from its top-left
// corner) on the pointer position. Without a picture the system cursor is shown.
class Cursor {
public:
    static void SetCursor(std::shared_ptr<Texture> texture, glm::vec2 hotspot, CursorMode mode);
    static const std::shared_ptr<Texture>& texture();
    static glm::vec2 hotspot();
    static CursorMode mode();
    static inline bool visible = true;
    static void Reset();
};

}  // namespace engine
