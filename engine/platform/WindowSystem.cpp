/*
 * Drives an SDL window and its GL ES context through the engine's frame hooks. OnInput queues
 * pointer events for Input and then runs the UI, OnRender draws, serves screenshot requests and
 * swaps, and OnFrameEnd sleeps to hold the target frame rate. Open has to succeed before anything
 * is drawn; Close undoes it and may run more than once. RefreshScreen keeps the drawable size and
 * pixel ratios that put pointer positions, resolution requests and rendering in the same drawable
 * pixels.
 */
#include "engine/platform/WindowSystem.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Cursor.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

WindowSystem::WindowSystem(WindowOptions o) : options(std::move(o)) {}

WindowSystem::~WindowSystem() { Close(); }

bool WindowSystem::Open(std::string& error) {
    if (window) return true;
    // EGL is the usual way to a GL ES context; on X11 SDL may otherwise go through GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // With both translations off, a finger arrives solely as finger events and a mouse solely as
    // mouse events, so one press is not queued twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Tries the requested multisampling first and then none. With msaaSamples 4, a failure at 4
    // leads to a second attempt at 0; with msaaSamples 0, the break at the end of the body stops
    // after one attempt.
    for (int samples : {options.msaaSamples, 0}) {
        // SDL reads these attributes when it creates the window and the context, so they are set
        // again before each attempt.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow((options.title.empty() ? Application::productName() : options.title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
        if (window) {
            context = SDL_GL_CreateContext(window);
            if (context) break;
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (samples == 0) break;
    }
    if (!window || !context) {
        error = std::string("cannot create a GL ES 3 window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // -1 asks for adaptive sync, which lets a late frame swap at once; where that is not supported
    // the call fails and plain vsync is requested.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    renderer = std::make_unique<RenderPipeline>(std::make_unique<UIRenderer>());
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    QualityTier tier = options.quality.value_or(RenderQuality::DefaultFor(glRenderer ? glRenderer : ""));
    renderer->SetQuality(RenderQuality::Of(tier));
    if (!renderer->Init(error)) {
        // Dropped before Close so that Close does not call Shutdown on a renderer whose Init
        // failed.
        renderer.reset();
        Close();
        return false;
    }
    Log::Info(std::string("Window ") + std::to_string(options.width) + "x" + std::to_string(options.height) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + RenderQuality::Name(tier) + " quality");
    RefreshScreen();
    Screen::onResolutionRequest = [this](int w, int h, bool full) { ApplyResolution(w, h, full); };
    lastFrameEnd = std::chrono::steady_clock::now();
    return true;
}

void WindowSystem::Close() {
    // The handler captures `this`, so it must not outlive the object.
    if (Screen::onResolutionRequest) Screen::onResolutionRequest = nullptr;
    if (renderer) {
        // GL objects can be freed only while their context is current, so the renderer goes before
        // the context does.
        SDL_GL_MakeCurrent(window, context);
        renderer->Shutdown();
        renderer.reset();
    }
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        // Releasing the subsystems together with the window balances the SDL_InitSubSystem in
        // Open, even when OnShutdown and then the destructor both call Close.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void WindowSystem::RefreshScreen() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    // On a high-DPI display the two sizes differ: a window 540 wide with 1080 drawable pixels
    // gives 2. A zero size falls back to 1.
    pixelRatioX = ww > 0 ? float(drawableW) / float(ww) : 1;
    pixelRatioY = wh > 0 ? float(drawableH) / float(wh) : 1;
    Screen::width = drawableW;
    Screen::height = drawableH;
    Screen::fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::dpi = ddpi * pixelRatioX;
}

void WindowSystem::ApplyResolution(int w, int h, bool full) {
    if (!window) return;
    SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The request is in drawable pixels but SDL sizes windows in window coordinates: 1080 at a
    // ratio of 2 becomes 540.
    if (!full) SDL_SetWindowSize(window, std::max(1, int(w / pixelRatioX)), std::max(1, int(h / pixelRatioY)));
    RefreshScreen();
}

void WindowSystem::ToggleFullscreen() {
    if (!window) return;
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    RefreshScreen();
}

void WindowSystem::HandleEvent(const SDL_Event& e) {
    if (onEvent) onEvent(e);
    switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                RefreshScreen();
            break;
        case SDL_KEYDOWN:
            // Without this a held F11 would keep flipping the mode.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
            if (e.key.keysym.sym == SDLK_F3) DebugDraw::enabled = !DebugDraw::enabled;
            if (e.key.keysym.sym == SDLK_F12) {
                std::string path = Application::persistentDataPath() + "/screenshot-" + std::to_string(++screenshotCounter) + ".png";
                // The request is served later, in OnRender, so the callback holds its own copy of
                // the path.
                ScreenCapture::CaptureScreenshot(path, [path](bool ok) {
                    if (ok) Log::Info("Screenshot written to " + path);
                });
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerEvent p;
            p.source = PointerSource::MOUSE;
            if (e.type == SDL_MOUSEMOTION) {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                p.action = PointerAction::MOVE;
                p.position = {float(e.motion.x) * pixelRatioX, float(e.motion.y) * pixelRatioY};
            } else {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                p.action = e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::DOWN : PointerAction::UP;
                p.position = {float(e.button.x) * pixelRatioX, float(e.button.y) * pixelRatioY};
                if (e.button.button == SDL_BUTTON_LEFT) p.button = 0;
                else if (e.button.button == SDL_BUTTON_RIGHT) p.button = 1;
                else if (e.button.button == SDL_BUTTON_MIDDLE) p.button = 2;
                else break;
            }
            Input::QueueEvent(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            PointerEvent p;
            p.source = PointerSource::TOUCH;
            p.fingerId = int64_t(e.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window, so 0.5 on a surface 1080
            // pixels wide becomes 540.
            p.position = {e.tfinger.x * float(drawableW), e.tfinger.y * float(drawableH)};
            p.action = e.type == SDL_FINGERDOWN ? PointerAction::DOWN
                       : e.type == SDL_FINGERUP ? PointerAction::UP
                                                : PointerAction::MOVE;
            Input::QueueEvent(p);
            break;
        }
        default: break;
    }
}

void WindowSystem::OnInput() {
    if (window) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    // All waiting events are queued before the input frame begins, and the UI processes input
    // after it.
    Input::BeginFrame();
    UI::ProcessInput();
}

void WindowSystem::DrawFrame() {
    SDL_GL_MakeCurrent(window, context);
    bool software = Cursor::texture() != nullptr;
    if (software != softwareCursorShown) {
        SDL_ShowCursor(software ? SDL_DISABLE : SDL_ENABLE);
        softwareCursorShown = software;
    }
    renderer->Render(drawableW, drawableH);
}

bool WindowSystem::SaveScreenshot(const std::string& path) {
    if (!window) return false;
    DrawFrame();
    std::vector<uint8_t> rgba;
    if (!renderer->ReadPixels(drawableW, drawableH, rgba)) return false;
    return Texture(drawableW, drawableH, std::move(rgba)).SavePng(path);
}

void WindowSystem::OnRender() {
    if (!window) return;
    DrawFrame();
    // Pixels are read before the swap, because the back buffer's content is undefined afterwards.
    // One read serves all the requests taken here.
    if (ScreenCapture::HasPending()) {
        std::vector<uint8_t> rgba;
        bool read = renderer->ReadPixels(drawableW, drawableH, rgba);
        Texture shot(drawableW, drawableH, std::move(rgba));
        for (auto& req : ScreenCapture::TakePending()) {
            bool ok = read && shot.SavePng(req.path);
            if (!ok) Log::Error("Screenshot could not be written to " + req.path);
            if (req.done) req.done(ok);
        }
    }
    SDL_GL_SwapWindow(window);
}

void WindowSystem::OnFrameEnd() {
    int target = Application::targetFrameRate;
    auto now = std::chrono::steady_clock::now();
    if (target > 0) {
        // A target of 60 gives a period of about 16.7 ms; a frame ready after 10 ms sleeps for the
        // other 6.7.
        auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / target));
        auto due = lastFrameEnd + period;
        if (now < due) {
            std::this_thread::sleep_until(due);
            // Counting from the due time rather than the actual wake-up keeps oversleeping from
            // adding up. A frame that is already late keeps its real time, so later frames do not
            // rush to catch up.
            now = due;
        }
    }
    lastFrameEnd = now;
}

void WindowSystem::OnShutdown() { Close(); }

void WindowSystem::OnEngineReset() {
    Input::Reset();
    UI::Reset();
}

}  // namespace engine
