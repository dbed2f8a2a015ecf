/*
 * Shows the engine's screen in one SDL window and passes the window's events to the input sink. A
 * changed area travels from the screen to fStage, from there to the window's surface, scaled if
 * fPlacement says so, and through ToDisplay to the display with the overlay on top. The stage may
 * be the screen's own memory, a converted copy or the flash guard's picture. UpdatePlacement must
 * run after a change of window or screen size and before ShowAll, since drawing and input both use
 * fPlacement. Stop undoes Start and also clears up after a failed one.
 */
#include "platform/backends/sdl/SdlBackend.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backends/sdl/OverlayBlend.h"
#include "platform/backends/sdl/SdlVideo.h"
#include "platform/backends/sdl/SdlWindowManager.h"
#include "platform/backends/sdl/SdlWindowPool.h"
#include "platform/graphics/PixelFormat.h"

namespace {

// Edges are inclusive. An area wholly outside comes back with its ends crossed, such as 900 to 799
// on a screen 800 wide, and ShowAreas skips it.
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
    // Without a usable display size the window keeps the screen's own size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    ScreenPlacement fitted = ScreenPlacement::Fit(width, height, usable.w, usable.h);
    *windowWidth = fitted.dest.w;
    *windowHeight = fitted.dest.h;
}

status_t SdlBackend::Start(const Surface& screen, InputSink* input) {
    if (!sdl_start_video())
        return B_ERROR;
    fInput = input;
    fScreen = screen;
    int32 width, height;
    FitWindow(screen.width, screen.height, &width, &height);
    // High DPI: the window's pixels are the display's, so a desktop scale
    // factor does not blur the screen.
    fWindow = sdl_take_window("Vortaxis", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Stop also clears a half-finished start, so a window without a stage does not stay behind.
    if (fWindow == nullptr || !MakeStage(screen)) {
        Stop();
        return B_ERROR;
    }
    fDisplayFd = sdl_display_descriptor(fWindow);
    SDL_StartTextInput();
    UpdatePlacement();
    ShowAll();
    return B_OK;
}

bool SdlBackend::MakeStage(const Surface& screen) {
    if (fStage != nullptr)
        SDL_FreeSurface(fStage);
    // A new stage holds nothing the guard has shown, and a new screen
    // nothing converted yet.
    fGuard.Reset();
    // B_RGB32 is already SDL's XRGB 8888: the stage is the screen itself,
    // and showing an area is one copy of its rows; unless the flash guard
    // damps the stage, which must not touch the screen.
    fStageIsScreen = screen.space == B_RGB32 && !fGuarded;
    // This surface borrows the screen's pixels: they must outlive the stage, and freeing the stage
    // leaves them alone.
    if (fStageIsScreen)
        fStage = SDL_CreateRGBSurfaceWithFormatFrom(screen.bits, screen.width, screen.height, 32,
                                                    screen.bytesPerRow, SDL_PIXELFORMAT_RGB888);
    else
        fStage = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_RGB888);
    return fStage != nullptr;
}

void SdlBackend::UpdatePlacement() {
    int32 width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(fWindow, &width, &height);
    SDL_GetWindowSizeInPixels(fWindow, &pixelWidth, &pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        pixelWidth = width;
        pixelHeight = height;
    }
    fPlacement = ScreenPlacement::Fit(fScreen.width, fScreen.height, pixelWidth, pixelHeight);
    // Set last because Fit replaces the whole placement. A window 1200 units wide with 2400 pixels
    // gives 2.
    fPlacement.pixelsPerPoint = width > 0 ? float(pixelWidth) / float(width) : 1.0f;
}

void SdlBackend::ScreenChanged(const Surface& screen) {
    if (fWindow == nullptr)
        return;
    fScreen = screen;
    if (!MakeStage(screen))
        return;
    // In full screen the window keeps its size and only the placement changes.
    if (!fFullScreen) {
        int32 width, height;
        FitWindow(screen.width, screen.height, &width, &height);
        SDL_SetWindowSize(fWindow, width, height);
    }
    UpdatePlacement();
    ShowAll();
}

void SdlBackend::Convert(const clipping_rect& area) {
    if (fStageIsScreen)
        return;
    ScanOut scanOut;
    for (int32 y = area.top; y <= area.bottom; y++) {
        auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(fStage->pixels) + int64(y) * fStage->pitch);
        convert_row_to_xrgb32(fScreen.Row(y) + int64(area.left) * bytes_per_pixel(fScreen.space),
                              fScreen.space, area.right - area.left + 1, row + area.left);
    }
}

void SdlBackend::Show(const clipping_rect& requested) {
    ShowAreas(&requested, 1);
}

void SdlBackend::ShowAreas(const clipping_rect* requested, size_t count) {
    if (fWindow == nullptr || fStage == nullptr || !fScreen.IsValid())
        return;
    // The flash guard judges the whole picture and keeps what it lets show
    // in a stage of its own (the screen stays the engine's exact picture).
    std::vector<clipping_rect> guarded;
    if (fGuarded) {
        guarded = fGuard.Pass(fScreen, std::vector<clipping_rect>(requested, requested + count),
                              static_cast<uint8*>(fStage->pixels), fStage->pitch,
                              double(SDL_GetTicks64()) / 1000.0);
        // From here on requested points into guarded, which is declared outside this block so that
        // it lasts through the loop.
        requested = guarded.data();
        count = guarded.size();
    }
    SDL_Surface* window = SDL_GetWindowSurface(fWindow);
    if (window == nullptr)
        return;
    bool any = false;
    for (size_t i = 0; i < count; i++) {
        const clipping_rect area = Clamp(requested[i], fScreen);
        if (area.left > area.right || area.top > area.bottom)
            continue;
        any = true;
        // Under the guard, Pass has already filled the stage; converting here would write undamped
        // pixels over it.
        if (!fGuarded)
            Convert(area);
        if (fPlacement.Scaled())
            continue; // shown whole below, once
        const SDL_Rect source{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
        SDL_Rect dest;
        {
            ScanOut scanOut;
            dest = sdl_copy_rect(fStage, source, window, fPlacement.dest.x + area.left,
                                 fPlacement.dest.y + area.top);
        }
        if (dest.w > 0 && dest.h > 0)
            ToDisplay(window, &dest);
    }
    // A scaled picture is drawn whole and once, however many areas changed; with no area left
    // after clamping, nothing is drawn.
    if (!any || !fPlacement.Scaled())
        return;
    SDL_Rect dest = fPlacement.dest;
    {
        ScanOut scanOut;
        if (dest.w < fScreen.width || dest.h < fScreen.height)
            ShowShrunk(window);
        else
            SDL_BlitScaled(fStage, nullptr, window, &dest); // larger: whole pixels stay sharp
    }
    ToDisplay(window, &dest);
}

// Blends into the window's surface itself, so the area must hold freshly copied pixels: a second
// blend over the first would make a half-transparent overlay denser.
void SdlBackend::ToDisplay(SDL_Surface* window, const SDL_Rect* area) {
    const SDL_Rect placed = fOverlay != nullptr ? OverlayInWindow() : SDL_Rect{0, 0, 0, 0};
    sdl_present(fWindow, window, *area, fOverlay, placed.x, placed.y);
}

SDL_Rect SdlBackend::OverlayInWindow() const {
    // Placed with the screen, drawn at its own size.
    const float scaleX = fScreen.width > 0 ? float(fPlacement.dest.w) / float(fScreen.width) : 1.0f;
    const float scaleY = fScreen.height > 0 ? float(fPlacement.dest.h) / float(fScreen.height) : 1.0f;
    // The position scales, the size does not: a screen 800 wide shown at 400 puts an overlay at x
    // 100 at 50 from the picture's left edge, still at its full width.
    return {fPlacement.dest.x + int32(fOverlay->where.x * scaleX),
            fPlacement.dest.y + int32(fOverlay->where.y * scaleY), fOverlay->width, fOverlay->height};
}

void SdlBackend::SetOverlay(const ScreenOverlay* overlay) {
    if (fWindow == nullptr)
        return;
    // What the old one covered is shown again without it, then the new one.
    std::optional<clipping_rect> before;
    // Taken before the change below, because OverlayOnScreen reads fOverlay.
    if (fOverlay != nullptr)
        before = OverlayOnScreen();
    fOverlayCopy = overlay ? std::optional<ScreenOverlay>(*overlay) : std::nullopt;
    // Points into the backend's own copy, so the caller's overlay need not outlive the call.
    fOverlay = fOverlayCopy ? &*fOverlayCopy : nullptr;
    // When scaled, the overlay's box in screen coordinates does not match the pixels it covers,
    // since its size is not scaled, so everything is drawn again.
    if (fPlacement.Scaled()) {
        ShowAll();
        return;
    }
    if (before)
        Show(*before);
    if (fOverlay != nullptr)
        Show(OverlayOnScreen());
}

clipping_rect SdlBackend::OverlayOnScreen() const {
    const int32 left = int32(fOverlay->where.x), top = int32(fOverlay->where.y);
    return {left, top, left + fOverlay->width - 1, top + fOverlay->height - 1};
}

void SdlBackend::ShowShrunk(SDL_Surface* window) {
    SDL_Rect dest = fPlacement.dest;
    // The surface is kept from call to call and made anew only when the shown size changes.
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
    // The scaler writes XRGB words; the blit converts them to the window's own format.
    SDL_BlitSurface(fShrunk, nullptr, window, &dest);
}

bool SdlBackend::DisplaySize(int32* width, int32* height) {
    return sdl_display_size(fWindow, width, height);
}

bool SdlBackend::UsableDisplaySize(int32* width, int32* height) {
    return sdl_usable_display_size(width, height);
}

void SdlBackend::ShowAll() {
    if (fWindow == nullptr)
        return;
    // A window larger than the screen (full screen, or resized by the user)
    // shows black around it.
    SDL_Surface* window = SDL_GetWindowSurface(fWindow);
    if (window == nullptr)
        return;
    // Show draws only inside the placement, so the window is blackened first, clearing what an
    // earlier size left around it.
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    SDL_UpdateWindowSurface(fWindow);
    Show({0, 0, fScreen.width - 1, fScreen.height - 1});
}

void SdlBackend::Present(const Surface& screen, const std::vector<clipping_rect>& changed) {
    fScreen = screen;
    ShowAreas(changed.data(), changed.size());
}

void SdlBackend::FullScreenChanged(bool fullScreen) {
    // A repeated request must stop here: it would overwrite fWindowed with the full screen size,
    // and leaving could not restore the old window.
    if (fWindow == nullptr || fullScreen == fFullScreen)
        return;
    fFullScreen = fullScreen;
    if (fullScreen) {
        // A window manager makes the window full screen when asked; without
        // one (a bare X server) nobody would, so the window itself covers
        // the display, borderless.
        fManagedFullScreen = WindowManagerPresent(fWindow);
        // Taken before the window changes; the branch without a window manager needs these to put
        // it back.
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
        // Leaves the way it was entered: the window manager is not looked for again, as it may
        // have come or gone since.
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
    // The queue is emptied first, so that Translate gets the events as one batch and several
    // exposures cost one redraw.
    while (SDL_PollEvent(&event))
        events.push_back(event);
    bool exposed = false;
    fTranslator.Translate(events, fPlacement, fInput, &exposed);
    if (exposed) {
        UpdatePlacement();
        ShowAll();
    }
}

bool SdlBackend::InputWaiting() {
    if (fWindow == nullptr)
        return false;
    // Showing the screen may have read the display's events along with its
    // replies: they are queued, not on the descriptor any more.
    SDL_PumpEvents();
    // Looks without taking: the events stay queued for Pump.
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlBackend::SetTitle(const char* title) {
    if (fWindow != nullptr)
        SDL_SetWindowTitle(fWindow, title);
}

bigtime_t SdlBackend::PollInterval() const {
    // With a descriptor the server can sleep until the display sends something; without one it
    // must wake regularly to poll.
    return fDisplayFd >= 0 ? B_INFINITE_TIMEOUT : kSdlPollMicroseconds;
}

// Pointers are set to null along the way, so a second Stop, as from the destructor, finds nothing
// to free, and the methods that test fWindow return early after it.
void SdlBackend::Stop() {
    if (fStage != nullptr)
        SDL_FreeSurface(fStage);
    fStage = nullptr;
    if (fShrunk != nullptr)
        SDL_FreeSurface(fShrunk);
    fShrunk = nullptr;
    if (fWindow != nullptr) {
        SDL_StopTextInput();
        sdl_end_window(fWindow);
        // Let the display see the window go now, not with the next backend.
        SDL_PumpEvents();
    }
    fWindow = nullptr;
    fInput = nullptr;
    fDisplayFd = -1;
    // Cleared together with the copy, as fOverlay points into it.
    fOverlay = nullptr;
    fOverlayCopy.reset();
}

void SdlBackend::ThreadEnding() {
    sdl_thread_ending();
}
