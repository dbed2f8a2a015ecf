// The sdl backend: the virtual screen in one SDL window on a real display,
// SDL's keyboard and mouse as the server's input.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backends/sdl/ScreenScaler.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/graphics/FlashGuard.h"
#include "platform/server/Backend.h"

// [server thread] Every call, as the seam says (Start also on the thread
// that starts the server, under its lock). SDL video is started by the first
// Start and kept for the life of the process; Stop closes the window.
class SdlBackend final : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    status_t Start(const Surface& screen, InputSink* input) override;
    void ScreenChanged(const Surface& screen) override;
    void Present(const Surface& screen, const std::vector<clipping_rect>& changed) override;
    void FullScreenChanged(bool fullScreen) override;
    // Also shows the whole screen again about 60 times a second: direct
    // windows write into it without telling the server.
    void Pump() override;
    bigtime_t PollInterval() const override;
    bool HasDisplay() const override { return true; }
    bool UsableDisplaySize(int32* width, int32* height) override;
    void SetTitle(const char* title) override;
    void GuardFlashes(bool on) override { fGuarded = on; }
    void Stop() override;

    // [any thread] Whether a display is there to open a window on.
    static bool Available();

    // The SDL window while started, for tests that move the display's pointer.
    SDL_Window* Window() const { return fWindow; }

private:
    // The window's size for a screen of this size: the screen's, unless the
    // display is smaller.
    void FitWindow(int32 width, int32 height, int32* windowWidth, int32* windowHeight) const;
    bool MakeStage(const Surface& screen);
    // Converts rows of the screen into the stage, then shows `area` (screen
    // coordinates) of it in the window.
    void Show(const clipping_rect& area);
    void ShowAll();
    // Shows the whole stage shrunk into the placement, filtered.
    void ShowShrunk(SDL_Surface* window);
    void UpdatePlacement();

    SDL_Window* fWindow = nullptr;
    SDL_Surface* fStage = nullptr;  // the screen in SDL's XRGB 8888
    SDL_Surface* fShrunk = nullptr; // the stage made smaller for the window
    ScreenScaler fScaler;
    Surface fScreen;
    InputSink* fInput = nullptr;
    SdlInputTranslator fTranslator;
    ScreenPlacement fPlacement;
    bool fFullScreen = false;
    bool fManagedFullScreen = false; // by the window manager, not by covering the display
    SDL_Rect fWindowed{0, 0, 0, 0};  // where the window was before full screen
    uint64 fLastRefresh = 0;         // SDL_GetTicks64 of the last whole-screen show
    bool fGuarded = true;            // the stage is damped where it would flash
    FlashGuard fGuard;
};
