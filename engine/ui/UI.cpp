/*
 * Finds which graphic or button lies under a pixel and turns pointer input into button hover,
 * press and click. Canvases gives the root canvases in order, DrawList walks each tree from there,
 * and RaycastControl reads that list backwards, so hit testing follows what is drawn on top.
 * ProcessInput keeps the pressed and hovered buttons between frames, and Reset forgets them.
 */
#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/app/EngineState.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
Ref<Button> _pressed;
Ref<Button> _hovered;

// A nested canvas is not a root: the walk from the outer canvas already reaches its graphics, and
// listing it too would draw them twice.
bool HasCanvasAbove(const GameObject& go) {
    for (Transform* p = go.transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

// Parents go before their children, so children draw on top. An inactive object cuts off its whole
// subtree, while a disabled graphic leaves out just itself.
void CollectGraphics(GameObject& go, std::vector<Graphic*>& out) {
    if (!go.activeSelf() || go.IsDestroying()) return;
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectGraphics(t.GetChild(i)->gameObject(), out);
}

// The nearest button decides: if it is disabled the result is null, and no button further up is
// tried.
Button* ButtonOf(Graphic* g) {
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        if (auto* b = t->gameObject().GetComponent<Button>()) return b->enabled() ? b : nullptr;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}
const int _reset = EngineState::AddReset([] { UI::Reset(); });
}  // namespace

std::vector<Canvas*> UI::Canvases() {
    // The enabled canvases of active objects, in scene order, as FindObjectsOfType would list them.
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::All()) {
        if (!c->IsAlive() || c->IsDestroying() || !c->enabled()) continue;
        const GameObject& go = c->gameObject();
        if (go.IsAlive() && !go.IsDestroying() && go.activeInHierarchy() && !HasCanvasAbove(go)) roots.push_back(c);
    }
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return ComponentIndex::OrderOf(*a) < ComponentIndex::OrderOf(*b); });
    // The sort must be stable, so that canvases with equal sortingOrder keep the scene order from
    // the sort above.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

std::vector<Graphic*> UI::DrawList() {
    std::vector<Graphic*> out;
    for (Canvas* c : Canvases()) CollectGraphics(c->gameObject(), out);
    return out;
}

Graphic* UI::RaycastControl(glm::vec2 pixel) {
    std::vector<Graphic*> list = DrawList();
    // The first hit from the end wins, so a raycast target without a button blocks the buttons
    // beneath it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->ScreenRect().Contains(pixel)) return *it;
    return nullptr;
}

bool UI::IsPointOverControl(glm::vec2 pixel) { return RaycastControl(pixel) != nullptr; }

bool UI::IsPointerOverControl() {
    if (!Input::pointerKnown()) return false;
    return IsPointOverControl(Input::mousePosition());
}

Button* UI::ButtonAt(glm::vec2 pixel) {
    Graphic* g = RaycastControl(pixel);
    return g ? ButtonOf(g) : nullptr;
}

void UI::ProcessInput() {
    Button* pressed = _pressed.Get();
    if (pressed && !pressed->isActiveAndEnabled()) {
        pressed->pressed = false;
        _pressed = nullptr;
        pressed = nullptr;
    }
    // Press is handled before release, so a tap that starts and ends within one frame still
    // clicks.
    if (Input::GetMouseButtonDown(0)) {
        if (pressed) pressed->pressed = false;
        Button* b = ButtonAt(Input::pressPosition());
        _pressed = b && b->interactable ? Ref<Button>(b) : Ref<Button>();
        if (Button* p = _pressed.Get()) p->pressed = true;
    }
    if (Input::GetMouseButtonUp(0)) {
        if (Button* p = _pressed.Get()) {
            p->pressed = false;
            _pressed = nullptr;
            // The click counts only if the release is over the button that was pressed. The press
            // state is cleared before Click runs.
            if (ButtonAt(Input::mousePosition()) == p) p->Click();
        }
    }
    // Hover follows the pointer while no button is held.
    Button* over = Input::pointerKnown() ? ButtonAt(Input::mousePosition()) : nullptr;
    if (Button* h = _hovered.Get(); h && h != over) h->hovered = false;
    _hovered = over ? Ref<Button>(over) : Ref<Button>();
    // While the mouse is held, only the pressed button can show hover: dragging from one button
    // onto another leaves the second unhovered.
    if (over) over->hovered = !Input::GetMouseButton(0) || over->pressed;
}

void UI::Reset() {
    _pressed = nullptr;
    _hovered = nullptr;
}

}  // namespace engine
