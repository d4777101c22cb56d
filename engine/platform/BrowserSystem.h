#pragma once
#ifdef __EMSCRIPTEN__
#include <functional>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/WindowSystem.h"

namespace engine {

// The browser backend: the window backend on the page's canvas (SDL2 maps the canvas's mouse and
// touch events onto the same events as on the desktop, so pointer input takes the same path), plus
// what a page needs:
// - the canvas fills a portrait page, or the page's height in the phone's 9:16 shape when the page
//   is wider, and follows the page when it is resized;
// - the browser drives the frames (RunMainLoop): nothing blocks or sleeps;
// - sound is OpenAL on WebAudio, which the browser lets start on the first tap or key;
// - saved progress lives in the page's IndexedDB (the data folder is an IDBFS mount set up by the
//   page): every time the preference file is replaced the folder is written back, so a reload keeps
//   the record;
// - the trace goes to the browser console (console.debug), the log to console.log/warn/error;
// - the drawing resolution is capped (MaxPixelRatio), so a 3x phone screen costs no more than 2x;
// - a hidden page (the page calls haul_page_shown) draws nothing, holds the game's clock and saves
//   the progress at once; shown again, it carries on from the same moment.
class BrowserSystem : public WindowSystem {
public:
    // The options' size gives way to the page's; the browser paces the frames (no vsync setting).
    // `savedFile` is the file whose replacement is written back to the page's storage (the
    // preference file in the data folder).
    explicit BrowserSystem(WindowOptions options, std::string savedFile);
    ~BrowserSystem() override;

    void OnInput() override;
    void OnFrameEnd() override;  // no sleeping: the browser paces the frames

    // Hands the frame loop to the browser and does not return; `finished` runs once the limits say
    // the run is over or the game quits, after the last frame. The page hears of it through
    // Module.onGameEnded.
    static void RunMainLoop(const Engine::RunLimits& limits, std::function<void()> finished);

    // The portrait canvas size for a page of the given size (CSS pixels): the page itself when it
    // is at least as tall as 16:9, else 9:16 at the page's height.
    static void PortraitSize(int pageWidth, int pageHeight, int& width, int& height);

    // Drawing pixels per CSS pixel at most, for a quality tier: the low tier (a page drawn by the
    // CPU, where every pixel is paid for) draws one pixel a CSS pixel, as a desktop window would.
    static float MaxPixelRatio(QualityTier tier);

    // The page is hidden (false) or shown again (true).
    void PageShown(bool shown);
    static BrowserSystem* Current() { return _current; }

private:
    void SyncSavedProgressIfChanged();
    static inline BrowserSystem* _current = nullptr;
    std::string savedFile;
    bool resized = false;
    long long savedStamp = 0;  // inode and time of the preference file when last written back
};

}  // namespace engine
#endif
