// The sdl backend with native windows: each window of the server is a window
// of the desktop (X11 or Wayland through SDL), placed, moved, stacked,
// focused and closed by the window manager, showing exactly the window's
// content. The server's screen is shown nowhere; its model stays whole.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/backends/sdl/GuardedStage.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/server/Backend.h"

// [server lock held] Every call, as the seam says.
class SdlNativeBackend final : public Backend {
public:
    SdlNativeBackend() = default;
    ~SdlNativeBackend() override;

    status_t Start(const Surface& screen, InputSink* input) override;
    void ScreenChanged(const Surface&) override {}
    void Present(const Surface&, const std::vector<clipping_rect>&) override {}
    void FullScreenChanged(bool) override {}
    void Pump() override;
    bigtime_t PollInterval() const override;
    int InputHandle() const override { return fDisplayFd; }
    bool InputWaiting() override;
    bool HasDisplay() const override { return true; }
    bool DisplaySize(int32* width, int32* height) override;
    bool UsableDisplaySize(int32* width, int32* height) override;
    void SetOverlay(const ScreenOverlay* overlay) override;
    void GuardFlashes(bool on) override { fGuarded = on; }
    bool NativeWindows() const override { return true; }
    void WindowChanged(const NativeWindowState& state) override;
    void WindowGone(uint64 id) override;
    void PresentWindow(uint64 id, const Surface& content, const std::vector<clipping_rect>& changed) override;
    void Stop() override;
    void ThreadEnding() override;

    // The desktop window showing server window `id`, for tests; null if none.
    SDL_Window* WindowOf(uint64 id) const;

private:
    struct Native {
        SDL_Window* window = nullptr;
        NativeWindowState state;
        int32 contentWidth = 0, contentHeight = 0;
        ScreenPlacement placement;    // the content in the window's pixels
        SDL_Surface* stage = nullptr; // content in XRGB 8888 when it is not already, or what the guard shows
        GuardedStage guard;           // what the stage shows when guarded
        // Guarded: the display lost what the surface showed (exposed,
        // resized, an overlay came or went), or the surface is new, so the
        // next present shows the stage whole instead of what changed in it.
        bool showWhole = true;
        SDL_Surface* shownOn = nullptr;
        bool fullScreen = false;
        bool managedFullScreen = false;
        SDL_Rect windowed{0, 0, 0, 0};
    };

    Native* FindSdl(uint32 sdlId);
    void Create(Native& native);
    void Apply(Native& native, const NativeWindowState& state);
    void SetFullScreen(Native& native, bool fullScreen);
    void UpdatePlacement(Native& native);
    // The window's stage at the content's size; a new one resets the guard.
    bool MakeStage(Native& native, int32 width, int32 height);
    // Shows `changed` areas of the content through the window's flash guard,
    // and whatever else the guard changed in what the window shows.
    void PresentGuarded(Native& native, SDL_Surface* surface, const Surface& content,
                        const std::vector<clipping_rect>& changed);
    // Sends `area` (window pixels) of the window's surface to the display
    // through sdl_present, the overlay blended over it.
    void ToDisplay(Native& native, SDL_Surface* surface, const SDL_Rect& area);
    void Dispatch(const SDL_Event& event, std::vector<SDL_Event>& keys);
    // Where the overlay goes: the full-screen window, else the active one.
    Native* OverlayTarget();

    InputSink* fInput = nullptr;
    std::map<uint64, Native> fWindows;
    int fDisplayFd = -1;
    uint32 fButtons = 0;
    bool fPositionsKnown = true; // the desktop says where windows are
    SdlInputTranslator fKeys;
    SdlDropCollector fDrops;
    std::optional<ScreenOverlay> fOverlay;
    bool fGuarded = true; // each window's pictures damped where they would flash
};
