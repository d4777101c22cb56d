// The browser build's hooks for page scripts and tests: where scene objects are on the canvas, so a
// driver can aim real mouse or touch events at them (like a person looking at the screen), and the
// game's clock.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/app/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"

namespace {

std::string PathOf(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform().parent();
    return (parent ? parent->gameObject().name + "/" : std::string()) + object.name;
}

void AddPoint(std::string& out, const std::string& path) {
    auto world = ScreenLocator::DropPoint(path);
    auto p = world ? ScreenLocator::ScreenPoint(*world) : std::nullopt;
    char text[160];
    if (p) std::snprintf(text, sizeof text, "%s{\"path\":\"%s\",\"x\":%.1f,\"y\":%.1f}", out.size() > 1 ? "," : "", path.c_str(), p->x, p->y);
    else std::snprintf(text, sizeof text, "%s{\"path\":\"%s\",\"x\":null,\"y\":null}", out.size() > 1 ? "," : "", path.c_str());
    out += text;
}

}  // namespace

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

// Every clip (where it is held) and buckle (where a clip is let go into it) of the level on the
// canvas, as JSON: [{"path":"Strap1/Clip","x":..,"y":..}, ...] in canvas pixels; x and y are null
// for one off the screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* haul_lobby_points() {
    static std::string answer;
    answer = "[";
    for (auto* clip : engine::FindObjectsOfType<ClipProperties>(false)) AddPoint(answer, PathOf(clip->gameObject()));
    for (auto* buckle : engine::FindObjectsOfType<BuckleBehavior>(false)) AddPoint(answer, PathOf(buckle->gameObject()));
    answer += "]";
    return answer.c_str();
}

// The game's clock: "frames,seconds" (frames drawn and game seconds since start).
extern "C" EMSCRIPTEN_KEEPALIVE const char* haul_clock() {
    static char answer[64];
    std::snprintf(answer, sizeof answer, "%llu,%.4f", (unsigned long long)engine::Time::frameCount, engine::Time::timeAsDouble);
    return answer;
}
#endif
