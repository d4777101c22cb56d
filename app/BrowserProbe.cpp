// The browser build's hook for page scripts and tests: where a scene object is on the canvas, so a
// driver can aim real mouse or touch events at it (like a person looking at the screen).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "game/autoplay/ScreenLocator.h"

// "x,y" in canvas pixels (top-left origin), or "" when the object is missing or off screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* haul_screen_point(const char* path) {
    static std::string answer;
    answer.clear();
    if (auto p = ScreenLocator::ScreenPoint(path ? path : "")) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f,%.1f", p->x, p->y);
        answer = text;
    }
    return answer.c_str();
}
#endif
