#ifdef __EMSCRIPTEN__
#include "engine/platform/BrowserSystem.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/render/RenderQuality.h"
#include "engine/store/PreferenceStore.h"

namespace engine {

namespace {

// The GPU behind the page's WebGL 2, as the browser names it to pages that ask for it (WebGL's
// own renderer string is always "WebKit WebGL"); empty when the browser does not say. The page
// asks once before the download (Module.haulPageGpu); without it a context is made to ask.
std::string PageGpu() {
    char name[256] = {};
    EM_ASM({
        if (typeof Module.haulPageGpu == 'string') { stringToUTF8(Module.haulPageGpu, $0, $1); return; }
        var gl = document.createElement('canvas').getContext('webgl2');
        var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
        stringToUTF8(info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : String(), $0, $1);
        var lose = gl && gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
    }, name, sizeof name);
    return name;
}

// The part of the page the game may draw on (CSS pixels): inside the safe area of a phone's
// notch and rounded corners when the page says where that is (Module.haulPageSize).
void PageSize(int& width, int& height) {
    width = EM_ASM_INT({ return Module.haulPageSize ? Module.haulPageSize()[0] : window.innerWidth; });
    height = EM_ASM_INT({ return Module.haulPageSize ? Module.haulPageSize()[1] : window.innerHeight; });
}

WindowOptions PageOptions(WindowOptions options) {
    int pageWidth = 0, pageHeight = 0;
    PageSize(pageWidth, pageHeight);
    BrowserSystem::PortraitSize(pageWidth, pageHeight, options.width, options.height);
    options.vsync = false;  // the browser paces the frames
    // A page drawn by the CPU (SwiftShader) gets the software tier, as in a window.
    if (!options.quality) {
        std::string gpu = PageGpu();
        options.quality = RenderQuality::DefaultFor(gpu);
        Log::Info("Page GPU: " + (gpu.empty() ? std::string("not named by the browser") : gpu));
    }
    // Read by emscripten_get_device_pixel_ratio (browser/page-library.js) when the canvas is sized.
    EM_ASM({ Module.haulMaxPixelRatio = $0; }, BrowserSystem::MaxPixelRatio(*options.quality));
    return options;
}

EM_BOOL OnPageResized(int, const EmscriptenUiEvent*, void* resized) {
    *static_cast<bool*>(resized) = true;
    return EM_FALSE;
}

void ConsoleTrace(const std::string& line) {
    EM_ASM({ console.debug(UTF8ToString($0)); }, line.c_str());
}

// The frame loop's state; lives until the page goes away.
struct MainLoop {
    Engine::RunLimits limits;
    std::function<void()> finished;
    std::chrono::steady_clock::time_point start, last;
    uint64_t frames = 0;
    bool paused = false;
};
MainLoop* runningLoop = nullptr;

void RunFrame(void* arg) {
    auto& loop = *static_cast<MainLoop*>(arg);
    auto now = std::chrono::steady_clock::now();
    float dt = loop.limits.frameSeconds > 0 ? loop.limits.frameSeconds : std::chrono::duration<float>(now - loop.last).count();
    loop.last = now;
    Engine::Get().Frame(dt);
    Time::realtimeSinceStartup = std::chrono::duration<double>(std::chrono::steady_clock::now() - loop.start).count();
    ++loop.frames;
    if (!Application::IsQuitRequested() && !loop.limits.Reached(loop.frames)) return;
    emscripten_cancel_main_loop();
    runningLoop = nullptr;
    if (loop.finished) loop.finished();
    Log::Info("The game has ended");
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
}

}  // namespace

void BrowserSystem::PortraitSize(int pageWidth, int pageHeight, int& width, int& height) {
    // The whole page when it is a phone's tall portrait; a wider page gets the 9:16 phone shape at
    // its full height.
    height = std::max(1, pageHeight);
    width = std::max(1, std::min(pageWidth, height * 9 / 16));
}

float BrowserSystem::MaxPixelRatio(QualityTier tier) { return tier == QualityTier::LOW ? 1.0f : 2.0f; }

BrowserSystem::BrowserSystem(WindowOptions options, std::string savedFile)
    : WindowSystem(PageOptions(std::move(options))), savedFile(std::move(savedFile)) {
    _current = this;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &resized, EM_FALSE, OnPageResized);
    if (!Trace::Enabled()) Trace::SetListener(ConsoleTrace);
    struct stat st {};
    if (stat(this->savedFile.c_str(), &st) == 0) savedStamp = (long long)st.st_ino * 1000003 + st.st_mtime;
}

BrowserSystem::~BrowserSystem() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    if (_current == this) _current = nullptr;
}

void BrowserSystem::PageShown(bool shown) {
    if (!shown) {
        // The page may be closed next without another frame: the progress goes to storage now.
        PreferenceStore::Get().SaveIfChanged();
        PreferenceStore::Get().Flush();
        SyncSavedProgressIfChanged();
    }
    if (!runningLoop || runningLoop->paused == !shown) return;
    runningLoop->paused = !shown;
    if (shown) {
        // The hidden time is not game time: the next frame is one frame after the last one.
        runningLoop->last = std::chrono::steady_clock::now();
        emscripten_resume_main_loop();
        Log::Info("Page shown: the game carries on");
    } else {
        emscripten_pause_main_loop();
        Log::Info("Page hidden: the game is paused");
    }
}

void BrowserSystem::OnInput() {
    if (resized && sdlWindow()) {
        resized = false;
        int width = 0, height = 0;
        int pageWidth = 0, pageHeight = 0;
        PageSize(pageWidth, pageHeight);
        PortraitSize(pageWidth, pageHeight, width, height);
        SDL_SetWindowSize(sdlWindow(), width, height);
    }
    WindowSystem::OnInput();
}

void BrowserSystem::OnFrameEnd() { SyncSavedProgressIfChanged(); }

void BrowserSystem::SyncSavedProgressIfChanged() {
    // A save replaces the file (write and rename), so its inode changes each time.
    struct stat st {};
    if (stat(savedFile.c_str(), &st) != 0) return;
    long long stamp = (long long)st.st_ino * 1000003 + st.st_mtime;
    if (stamp == savedStamp) return;
    savedStamp = stamp;
    // One write-back at a time; a save made meanwhile is written by a second one right after.
    EM_ASM({
        var sync = Module.haulSync || (Module.haulSync = {running: false, again: false});
        var run = function() {
            sync.running = true;
            FS.syncfs(false, function(err) {
                sync.running = false;
                if (err) console.error('[error] Saved progress could not be stored in the browser: ' + err);
                else console.log('[info] Saved progress stored in the browser');
                if (sync.again) { sync.again = false; run(); }
            });
        };
        if (sync.running) sync.again = true; else run();
    });
}

void BrowserSystem::RunMainLoop(const Engine::RunLimits& limits, std::function<void()> finished) {
    auto* loop = new MainLoop{limits, std::move(finished)};
    runningLoop = loop;
    loop->start = loop->last = std::chrono::steady_clock::now();
    EM_ASM({ Module.haulRunning = true; });
    // 0: one frame per display refresh (requestAnimationFrame). Does not return.
    emscripten_set_main_loop_arg(RunFrame, loop, 0, 1);
}

}  // namespace engine

// The page's visibility, from its visibilitychange and pagehide handlers.
extern "C" EMSCRIPTEN_KEEPALIVE void haul_page_shown(int shown) {
    if (auto* system = engine::BrowserSystem::Current()) system->PageShown(shown != 0);
}
#endif
