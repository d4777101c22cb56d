#pragma once
#include "engine/loop/Engine.h"

namespace engine {

// The backend without a window: no GL and no drawing, but the same input path (injected pointer
// events), the same UI layout and hit tests and the same button clicks as the window.
// engine::Screen keeps the size it was given (540 x 960 unless Screen::SetResolution changed it).
// Screenshot requests fail with a logged warning.
class HeadlessSystem : public EngineSystem {
public:
    HeadlessSystem();
    ~HeadlessSystem() override;
    int Order() const override { return 100; }
    void OnInput() override;
    void OnRender() override;
    void OnEngineReset() override;
};

}  // namespace engine
