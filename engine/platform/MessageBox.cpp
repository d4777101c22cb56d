/*
 * Shows a blocking question and maps the answer back to an index from the caller. An Emscripten
 * build uses the page's confirm dialog, which has two answers; elsewhere SDL shows the whole
 * button list.
 */
#include "engine/platform/MessageBox.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

int AskWithButtons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int escapeButton, int returnButton) {
#ifdef __EMSCRIPTEN__
    // The page's own dialog: OK is the return button, Cancel the escape button.
    (void)buttons;
    std::string question = title + "\n\n" + text;
    return EM_ASM_INT({ return window.confirm(UTF8ToString($0)) ? 1 : 0; }, question.c_str()) ? returnButton : escapeButton;
#endif
    std::vector<SDL_MessageBoxButtonData> data;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        Uint32 flags = 0;
        if (i == escapeButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (i == returnButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // The button id is its list index, so SDL's answer needs no translation. The label is a
        // pointer into `buttons`, which outlives the dialog.
        data.push_back({flags, i, buttons[i].c_str()});
    }
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), text.c_str(),
                           static_cast<int>(data.size()), data.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

}  // namespace engine
