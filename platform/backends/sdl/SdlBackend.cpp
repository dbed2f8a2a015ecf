#include "platform/backends/sdl/SdlBackend.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backends/sdl/SdlWindowManager.h"
#include "platform/graphics/PixelFormat.h"

// GCC says it builds for ThreadSanitizer with a macro, Clang with a feature.
#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_THREAD_SANITIZER 1
#endif
#endif

#if defined(VX_THREAD_SANITIZER)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace {

constexpr uint64 kRefreshMilliseconds = 16;

// SDL video is started once and stays up for the life of the process. The
// server stops its backend whenever the last window closes and starts a new
// one with the next; shutting SDL video down each time would unload and load
// the X libraries it opens again and again, and those (and D-Bus) do not
// unload cleanly. Only backends touch it, one at a time under the server's
// lock.
bool gVideoStarted = false;

bool StartVideo() {
    if (gVideoStarted)
        return true;
    // Ctrl-C in the terminal keeps its usual meaning.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own pixels (X's shared memory), not a GL texture: the
    // screen arrives pixel for pixel, and no GL driver's threads come along.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gVideoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return gVideoStarted;
}

// Reading the screen while a direct window writes into it races by design,
// as a display's scan-out does: a torn picture lasts one refresh.
class ScanOut {
public:
#if defined(VX_THREAD_SANITIZER)
    ScanOut() {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    }
    ~ScanOut() {
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
#else
    ScanOut() {}
    ~ScanOut() {}
#endif
    ScanOut(const ScanOut&) = delete;
    ScanOut& operator=(const ScanOut&) = delete;
};

clipping_rect Clamp(const clipping_rect& area, const Surface& screen) {
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, screen.width - 1),
            std::min(area.bottom, screen.height - 1)};
}

} // namespace

SdlBackend::~SdlBackend() {
    Stop();
}

bool SdlBackend::Available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void SdlBackend::FitWindow(int32 width, int32 height, int32* windowWidth, int32* windowHeight) const {
    *windowWidth = width;
    *windowHeight = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    ScreenPlacement fitted = ScreenPlacement::Fit(width, height, usable.w, usable.h);
    *windowWidth = fitted.dest.w;
    *windowHeight = fitted.dest.h;
}

status_t SdlBackend::Start(const Surface& screen, InputSink* input) {
    if (!StartVideo())
        return B_ERROR;
    fInput = input;
    fScreen = screen;
    int32 width, height;
    FitWindow(screen.width, screen.height, &width, &height);
    fWindow = SDL_CreateWindow("Vortaxis", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (fWindow == nullptr || !MakeStage(screen)) {
        Stop();
        return B_ERROR;
    }
    SDL_StartTextInput();
    UpdatePlacement();
    ShowAll();
    return B_OK;
}

bool SdlBackend::MakeStage(const Surface& screen) {
    if (fStage != nullptr)
        SDL_FreeSurface(fStage);
    fStage = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_RGB888);
    return fStage != nullptr;
}

void SdlBackend::UpdatePlacement() {
    int32 width = 0, height = 0;
    SDL_GetWindowSize(fWindow, &width, &height);
    fPlacement = ScreenPlacement::Fit(fScreen.width, fScreen.height, width, height);
}

void SdlBackend::ScreenChanged(const Surface& screen) {
    if (fWindow == nullptr)
        return;
    fScreen = screen;
    if (!MakeStage(screen))
        return;
    if (!fFullScreen) {
        int32 width, height;
        FitWindow(screen.width, screen.height, &width, &height);
        SDL_SetWindowSize(fWindow, width, height);
    }
    UpdatePlacement();
    ShowAll();
}

void SdlBackend::Show(const clipping_rect& requested) {
    if (fWindow == nullptr || fStage == nullptr || !fScreen.IsValid())
        return;
    // The flash guard judges and damps the whole picture.
    clipping_rect area =
        fGuarded ? clipping_rect{0, 0, fScreen.width - 1, fScreen.height - 1} : Clamp(requested, fScreen);
    if (area.left > area.right || area.top > area.bottom)
        return;
    {
        ScanOut scanOut;
        for (int32 y = area.top; y <= area.bottom; y++) {
            auto* row =
                reinterpret_cast<uint32*>(static_cast<uint8*>(fStage->pixels) + int64(y) * fStage->pitch);
            convert_row_to_xrgb32(fScreen.Row(y) + int64(area.left) * bytes_per_pixel(fScreen.space),
                                  fScreen.space, area.right - area.left + 1, row + area.left);
        }
    }
    if (fGuarded)
        fGuard.Pass(static_cast<uint8*>(fStage->pixels), fStage->w, fStage->h, fStage->pitch,
                    double(SDL_GetTicks64()) / 1000.0);
    SDL_Surface* window = SDL_GetWindowSurface(fWindow);
    if (window == nullptr)
        return;
    if (fPlacement.Scaled()) {
        SDL_Rect dest = fPlacement.dest;
        if (dest.w < fScreen.width || dest.h < fScreen.height)
            ShowShrunk(window);
        else
            SDL_BlitScaled(fStage, nullptr, window, &dest); // larger: whole pixels stay sharp
        SDL_UpdateWindowSurface(fWindow);
        return;
    }
    SDL_Rect source{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
    SDL_Rect dest{fPlacement.dest.x + area.left, fPlacement.dest.y + area.top, source.w, source.h};
    SDL_BlitSurface(fStage, &source, window, &dest);
    SDL_UpdateWindowSurfaceRects(fWindow, &dest, 1);
}

void SdlBackend::ShowShrunk(SDL_Surface* window) {
    SDL_Rect dest = fPlacement.dest;
    if (fShrunk == nullptr || fShrunk->w != dest.w || fShrunk->h != dest.h) {
        if (fShrunk != nullptr)
            SDL_FreeSurface(fShrunk);
        fShrunk = SDL_CreateRGBSurfaceWithFormat(0, dest.w, dest.h, 32, SDL_PIXELFORMAT_RGB888);
        if (fShrunk == nullptr)
            return;
    }
    fScaler.Prepare(fStage->w, fStage->h, dest.w, dest.h);
    fScaler.Scale(static_cast<const uint32*>(fStage->pixels), fStage->pitch / 4,
                  static_cast<uint32*>(fShrunk->pixels), fShrunk->pitch / 4);
    SDL_BlitSurface(fShrunk, nullptr, window, &dest);
}

bool SdlBackend::UsableDisplaySize(int32* width, int32* height) {
    SDL_Rect usable;
    if (!StartVideo() || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return false;
    *width = usable.w;
    *height = usable.h;
    return true;
}

void SdlBackend::ShowAll() {
    if (fWindow == nullptr)
        return;
    // A window larger than the screen (full screen, or resized by the user)
    // shows black around it.
    if (SDL_Surface* window = SDL_GetWindowSurface(fWindow))
        SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    fLastRefresh = SDL_GetTicks64();
    Show({0, 0, fScreen.width - 1, fScreen.height - 1});
    SDL_UpdateWindowSurface(fWindow);
}

void SdlBackend::Present(const Surface& screen, const std::vector<clipping_rect>& changed) {
    fScreen = screen;
    if (fGuarded && !changed.empty())
        return Show({0, 0, screen.width - 1, screen.height - 1});
    for (const clipping_rect& area : changed)
        Show(area);
}

void SdlBackend::FullScreenChanged(bool fullScreen) {
    if (fWindow == nullptr || fullScreen == fFullScreen)
        return;
    fFullScreen = fullScreen;
    if (fullScreen) {
        // A window manager makes the window full screen when asked; without
        // one (a bare X server) nobody would, so the window itself covers
        // the display, borderless.
        fManagedFullScreen = WindowManagerPresent(fWindow);
        SDL_GetWindowPosition(fWindow, &fWindowed.x, &fWindowed.y);
        SDL_GetWindowSize(fWindow, &fWindowed.w, &fWindowed.h);
        SDL_Rect display;
        int index = SDL_GetWindowDisplayIndex(fWindow);
        if (fManagedFullScreen) {
            SDL_SetWindowFullscreen(fWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0) {
            SDL_SetWindowBordered(fWindow, SDL_FALSE);
            SDL_SetWindowPosition(fWindow, display.x, display.y);
            SDL_SetWindowSize(fWindow, display.w, display.h);
        }
    } else if (fManagedFullScreen) {
        SDL_SetWindowFullscreen(fWindow, 0);
    } else {
        SDL_SetWindowBordered(fWindow, SDL_TRUE);
        SDL_SetWindowSize(fWindow, fWindowed.w, fWindowed.h);
        SDL_SetWindowPosition(fWindow, fWindowed.x, fWindowed.y);
    }
    UpdatePlacement();
    ShowAll();
}

void SdlBackend::Pump() {
    if (fWindow == nullptr)
        return;
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        events.push_back(event);
    bool exposed = false;
    fTranslator.Translate(events, fPlacement, fInput, &exposed);
    if (exposed) {
        UpdatePlacement();
        ShowAll();
    } else if (SDL_GetTicks64() - fLastRefresh >= kRefreshMilliseconds) {
        ShowAll();
    }
}

void SdlBackend::SetTitle(const char* title) {
    if (fWindow != nullptr)
        SDL_SetWindowTitle(fWindow, title);
}

bigtime_t SdlBackend::PollInterval() const {
    return bigtime_t(kRefreshMilliseconds) * 1000;
}

void SdlBackend::Stop() {
    if (fStage != nullptr)
        SDL_FreeSurface(fStage);
    fStage = nullptr;
    if (fShrunk != nullptr)
        SDL_FreeSurface(fShrunk);
    fShrunk = nullptr;
    if (fWindow != nullptr) {
        SDL_StopTextInput();
        SDL_DestroyWindow(fWindow);
        // Let the display see the window go now, not with the next backend.
        SDL_PumpEvents();
    }
    fWindow = nullptr;
    fInput = nullptr;
}
