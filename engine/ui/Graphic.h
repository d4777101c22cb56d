#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Something drawn on a canvas (an Image or a Text). It is shown while its object is active in the
// hierarchy and the component is enabled. A raycast target counts as an on-screen control for
// UI::IsPointerOverControl and receives presses.
class Graphic : public Component {
public:
    Graphic();
    ~Graphic() override;

    glm::vec4 color{1};
    bool raycastTarget = true;

    // Rectangle in screen pixels (empty when not under a canvas).
    UIRect ScreenRect() const;
    bool IsShown() const;

    // The graphics made since the last call, hidden ones included (a destroyed one leaves the
    // list): the renderer readies their glyphs and pictures before it draws, so that the first
    // frame showing a panel made with its scene does not render glyphs or upload pictures.
    static std::vector<Graphic*> TakeNew();
};

}  // namespace engine
