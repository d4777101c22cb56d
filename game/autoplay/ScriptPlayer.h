#pragma once
#include <cstddef>

#include "engine/loop/Engine.h"
#include "game/autoplay/InputScript.h"
#include "game/autoplay/PointerGestures.h"

// Plays an input script: each action starts at its time, through the real pointer path.
class ScriptPlayer : public engine::EngineSystem {
public:
    explicit ScriptPlayer(InputScript script);
    ~ScriptPlayer() override;
    int Order() const override { return 40; }
    void OnFrameStart() override;
    // Begins one action through `gestures` (a plan runner plays actions the same way).
    static void Start(const ScriptAction& a, PointerGestures& gestures);
    bool Finished() const { return next >= script.actions.size() && gestures.Idle(); }

private:
    InputScript script;
    size_t next = 0;
    PointerGestures gestures;
};
