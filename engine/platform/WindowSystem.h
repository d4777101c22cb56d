#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/render/RenderQuality.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class RenderPipeline;

struct WindowOptions {
    int width = 540;   // portrait phone shape
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    int msaaSamples = 0;  // multisampled window surface; the renderer multisamples on its own per quality tier
    std::optional<QualityTier> quality;  // unset: chosen from the GL renderer (software GL gets LOW)
    std::string title;  // empty: Application::productName()
};

// The windowed backend: an SDL2 window with an OpenGL ES 3 context. Each frame it pumps SDL events
// into engine::Input (and the UI), draws the scene, the overlay and the cursor, writes requested
// screenshots and presents. Keeps engine::Screen up to date and honours Screen::SetResolution and
// Application::targetFrameRate. Keys: F11 full screen, F3 physics debug view, F12 screenshot into
// the data folder. Closing the window asks the application to quit.
class WindowSystem : public EngineSystem {
public:
    explicit WindowSystem(WindowOptions options = {});
    ~WindowSystem() override;

    // Creates the window and the GL context; false with the reason when it cannot.
    bool Open(std::string& error);
    void Close();
    bool isOpen() const { return window != nullptr; }

    int Order() const override { return 100; }
    void OnInput() override;
    void OnRender() override;
    void OnEngineReset() override;
    void OnFrameEnd() override;
    void OnShutdown() override;

    void ToggleFullscreen();
    // Draws the current state now and writes it to a PNG (without presenting).
    bool SaveScreenshot(const std::string& path);
    SDL_Window* sdlWindow() const { return window; }
    RenderPipeline& pipeline() { return *renderer; }
    // Sees every SDL event before the window handles it (tools, tests).
    std::function<void(const SDL_Event&)> onEvent;

private:
    void HandleEvent(const SDL_Event& e);
    void RefreshScreen();
    void ApplyResolution(int width, int height, bool fullScreen);
    void DrawFrame();
    WindowOptions options;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    std::unique_ptr<RenderPipeline> renderer;
    int drawableW = 0, drawableH = 0;
    float pixelRatioX = 1, pixelRatioY = 1;  // drawable pixels per window coordinate
    bool softwareCursorShown = false;
    int screenshotCounter = 0;
    std::chrono::steady_clock::time_point lastFrameEnd{};
};

}  // namespace engine
