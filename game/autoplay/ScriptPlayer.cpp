/*
 * Registers itself with the engine as a system for as long as it lives and, at each frame start,
 * passes the script actions that have come due to its gestures.
 */
#include "game/autoplay/ScriptPlayer.h"

#include <string>

#include "engine/app/Time.h"
#include "game/autoplay/ScreenLocator.h"

ScriptPlayer::ScriptPlayer(InputScript s) : script(std::move(s)) { engine::Engine::Get().AddSystem(this); }
ScriptPlayer::~ScriptPlayer() { engine::Engine::Get().RemoveSystem(this); }

void ScriptPlayer::OnFrameStart() {
    // One frame may start several actions. The loop stops at the first one not yet due, so the
    // script has to be in time order. The 1e-9 absorbs rounding in the clock.
    while (next < script.actions.size() && script.actions[next].t <= engine::Time::timeAsDouble + 1e-9) {
        Start(script.actions[next++], gestures);
    }
}

void ScriptPlayer::Start(const ScriptAction& a, PointerGestures& gestures) {
    switch (a.kind) {
        case ScriptAction::POINTER:
            gestures.Raw(a.pointer, a.at);
            break;
        case ScriptAction::PRESS: {
            std::string name = a.target;
            gestures.Press([name] { return ScreenLocator::ScreenPoint(name); }, name);
            break;
        }
        case ScriptAction::DRAG: {
            std::string from = a.target, to = a.to;
            gestures.Drag([from] { return ScreenLocator::ScreenPoint(from); }, [to] { return ScreenLocator::DropScreenPoint(to); },
                          a.over, from + " to " + to, ScreenLocator::OverTheLoad(from, to));
            break;
        }
    }
}
