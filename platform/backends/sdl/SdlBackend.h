// The sdl backend: the virtual screen in one SDL window on a real display,
// SDL's keyboard and mouse as the server's input.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/backends/sdl/GuardedStage.h"
#include "platform/backends/sdl/ScreenScaler.h"
#include "platform/backends/sdl/SdlInput.h"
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
    // Takes the display's events; shows nothing unless the window was
    // uncovered or resized (the server presents what changes).
    void Pump() override;
    bigtime_t PollInterval() const override;
    int InputHandle() const override { return fDisplayFd; }
    bool InputWaiting() override;
    void SetOverlay(const ScreenOverlay* overlay) override;
    bool DisplaySize(int32* width, int32* height) override;
    bool HasDisplay() const override { return true; }
    bool UsableDisplaySize(int32* width, int32* height) override;
    void SetTitle(const char* title) override;
    void GuardFlashes(bool on) override { fGuarded = on; }
    void Stop() override;
    void ThreadEnding() override;

    // [any thread] Whether a display is there to open a window on.
    static bool Available();

    // The SDL window while started, for tests that move the display's pointer.
    SDL_Window* Window() const { return fWindow; }

private:
    // The window's size for a screen of this size: the screen's, unless the
    // display is smaller.
    void FitWindow(int32 width, int32 height, int32* windowWidth, int32* windowHeight) const;
    bool MakeStage(const Surface& screen);
    // Converts rows of the screen into the stage (B_RGB32 needs nothing),
    // then shows `area` (screen coordinates) of it in the window.
    void Show(const clipping_rect& area);
    void ShowAreas(const clipping_rect* areas, size_t count);
    void Convert(const clipping_rect& area);
    // Sends `area` of the window's surface (window pixels) to the display,
    // the overlay blended over it.
    void ToDisplay(SDL_Surface* window, const SDL_Rect* area);
    SDL_Rect OverlayInWindow() const;
    clipping_rect OverlayOnScreen() const;
    void ShowAll();
    // Shows the whole stage shrunk into the placement, filtered.
    void ShowShrunk(SDL_Surface* window);
    void UpdatePlacement();

    SDL_Window* fWindow = nullptr;
    SDL_Surface* fStage = nullptr;  // the screen in SDL's XRGB 8888
    bool fStageIsScreen = false;    // the stage wraps the screen's own pixels
    SDL_Surface* fShrunk = nullptr; // the stage made smaller for the window
    ScreenScaler fScaler;
    Surface fScreen;
    InputSink* fInput = nullptr;
    SdlInputTranslator fTranslator;
    ScreenPlacement fPlacement;
    bool fFullScreen = false;
    bool fManagedFullScreen = false; // by the window manager, not by covering the display
    SDL_Rect fWindowed{0, 0, 0, 0};  // where the window was before full screen
    int fDisplayFd = -1;
    std::optional<ScreenOverlay> fOverlayCopy;
    const ScreenOverlay* fOverlay = nullptr; // into fOverlayCopy, or null
    bool fGuarded = true; // the stage is damped where it would flash (then never the screen itself)
    GuardedStage fGuard;  // what the stage shows when guarded
};
