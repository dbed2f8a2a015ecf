#include "platform/backends/sdl/SdlNativeBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/backends/sdl/OverlayBlend.h"
#include "platform/backends/sdl/SdlVideo.h"
#include "platform/backends/sdl/SdlWindowManager.h"
#include "platform/backends/sdl/SdlWindowPool.h"
#include "platform/graphics/PixelFormat.h"

SdlNativeBackend::~SdlNativeBackend() {
    Stop();
}

status_t SdlNativeBackend::Start(const Surface&, InputSink* input) {
    if (!sdl_start_video())
        return B_ERROR;
    fInput = input;
    // A Wayland client is never told where its windows are (SDL reports 0,
    // 0): the server's frames then stay where the program put them.
    const char* driver = SDL_GetCurrentVideoDriver();
    fPositionsKnown = driver == nullptr || SDL_strcmp(driver, "wayland") != 0;
    SDL_StartTextInput();
    return B_OK;
}

bool SdlNativeBackend::DisplaySize(int32* width, int32* height) {
    return sdl_display_size(nullptr, width, height);
}

bool SdlNativeBackend::UsableDisplaySize(int32* width, int32* height) {
    return sdl_usable_display_size(width, height);
}

bigtime_t SdlNativeBackend::PollInterval() const {
    return fDisplayFd >= 0 ? B_INFINITE_TIMEOUT : kSdlPollMicroseconds;
}

SDL_Window* SdlNativeBackend::WindowOf(uint64 id) const {
    auto it = fWindows.find(id);
    return it == fWindows.end() ? nullptr : it->second.window;
}

SdlNativeBackend::Native* SdlNativeBackend::FindSdl(uint32 sdlId) {
    for (auto& [id, native] : fWindows) {
        if (native.window != nullptr && SDL_GetWindowID(native.window) == sdlId)
            return &native;
    }
    return nullptr;
}

void SdlNativeBackend::Create(Native& native) {
    const NativeWindowState& state = native.state;
    const int32 width = std::max(state.frame.right - state.frame.left + 1, 1);
    const int32 height = std::max(state.frame.bottom - state.frame.top + 1, 1);
    // High DPI: the window's pixels are the display's, so a desktop scale
    // factor does not blur the content. Any window may be enlarged by the
    // user; its content is then scaled, filtered.
    uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    const bool borderless = state.look == B_NO_BORDER_WINDOW_LOOK || state.look == B_BORDERED_WINDOW_LOOK;
    if (borderless && state.feel == B_FLOATING_ALL_WINDOW_FEEL && fPositionsKnown) {
        // A menu: placed exactly where the program puts it, over everything,
        // left alone by the window manager.
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                 SDL_WINDOW_SKIP_TASKBAR;
    } else if (borderless) {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    native.window =
        sdl_take_window(state.title.c_str(), state.frame.left, state.frame.top, width, height, flags);
    if (native.window == nullptr)
        return;
    native.contentWidth = width;
    native.contentHeight = height;
    if (fDisplayFd < 0)
        fDisplayFd = sdl_display_descriptor(native.window);
}

void SdlNativeBackend::WindowChanged(const NativeWindowState& state) {
    auto [it, added] = fWindows.try_emplace(state.id);
    Native& native = it->second;
    if (added) {
        // Made hidden, at its place and size; Apply shows it.
        native.state = state;
        native.state.shown = false;
        native.state.active = false;
        native.state.fullScreen = false;
        Create(native);
        if (native.window == nullptr) {
            fWindows.erase(it);
            return;
        }
    }
    Apply(native, state);
}

void SdlNativeBackend::Apply(Native& native, const NativeWindowState& state) {
    const NativeWindowState before = native.state;
    native.state = state;
    SDL_Window* window = native.window;
    if (state.title != before.title)
        SDL_SetWindowTitle(window, state.title.c_str());
    const int32 width = std::max(state.frame.right - state.frame.left + 1, 1);
    const int32 height = std::max(state.frame.bottom - state.frame.top + 1, 1);
    if (state.fullScreen != native.fullScreen)
        SetFullScreen(native, state.fullScreen);
    if (!state.fullScreen) {
        if (width != native.contentWidth || height != native.contentHeight)
            SDL_SetWindowSize(window, width, height);
        if (fPositionsKnown && (state.frame.left != before.frame.left || state.frame.top != before.frame.top))
            SDL_SetWindowPosition(window, state.frame.left, state.frame.top);
    }
    native.contentWidth = width;
    native.contentHeight = height;
    if (state.shown && !before.shown)
        SDL_ShowWindow(window);
    else if (!state.shown && before.shown)
        SDL_HideWindow(window);
    if (state.shown && state.active && !before.active)
        SDL_RaiseWindow(window);
    UpdatePlacement(native);
}

void SdlNativeBackend::SetFullScreen(Native& native, bool fullScreen) {
    SDL_Window* window = native.window;
    native.fullScreen = fullScreen;
    if (fullScreen) {
        // A window manager makes the window full screen when asked; without
        // one (a bare X server) the window itself covers the display.
        native.managedFullScreen = WindowManagerPresent(window);
        SDL_GetWindowPosition(window, &native.windowed.x, &native.windowed.y);
        SDL_GetWindowSize(window, &native.windowed.w, &native.windowed.h);
        SDL_Rect display;
        const int index = std::max(SDL_GetWindowDisplayIndex(window), 0);
        if (native.managedFullScreen) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (SDL_GetDisplayBounds(index, &display) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, display.x, display.y);
            SDL_SetWindowSize(window, display.w, display.h);
        }
    } else if (native.managedFullScreen) {
        SDL_SetWindowFullscreen(window, 0);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, native.windowed.w, native.windowed.h);
        SDL_SetWindowPosition(window, native.windowed.x, native.windowed.y);
    }
}

void SdlNativeBackend::UpdatePlacement(Native& native) {
    int32 width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(native.window, &width, &height);
    SDL_GetWindowSizeInPixels(native.window, &pixelWidth, &pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        pixelWidth = width;
        pixelHeight = height;
    }
    // Pixel for pixel when it fits, else shrunk, or enlarged to the window
    // the user made larger; centred, the aspect kept.
    ScreenPlacement placement =
        ScreenPlacement::Fit(native.contentWidth, native.contentHeight, pixelWidth, pixelHeight);
    if (!placement.Scaled() && (pixelWidth > native.contentWidth || pixelHeight > native.contentHeight) &&
        !native.fullScreen) {
        const double scale =
            std::min(double(pixelWidth) / native.contentWidth, double(pixelHeight) / native.contentHeight);
        const int32 w = std::max<int32>(1, int32(native.contentWidth * scale));
        const int32 h = std::max<int32>(1, int32(native.contentHeight * scale));
        placement.dest = {(pixelWidth - w) / 2, (pixelHeight - h) / 2, w, h};
    }
    placement.pixelsPerPoint = width > 0 ? float(pixelWidth) / float(width) : 1.0f;
    native.placement = placement;
    native.showWhole = true;
}

void SdlNativeBackend::WindowGone(uint64 id) {
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return;
    if (it->second.stage != nullptr)
        SDL_FreeSurface(it->second.stage);
    sdl_end_window(it->second.window);
    fWindows.erase(it);
}

void SdlNativeBackend::PresentWindow(uint64 id, const Surface& content,
                                     const std::vector<clipping_rect>& changed) {
    auto it = fWindows.find(id);
    if (it == fWindows.end() || !content.IsValid() || !it->second.state.shown)
        return;
    Native& native = it->second;
    if (content.width != native.contentWidth || content.height != native.contentHeight) {
        native.contentWidth = content.width;
        native.contentHeight = content.height;
        UpdatePlacement(native);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(native.window);
    if (surface == nullptr)
        return;
    if (fGuarded) {
        PresentGuarded(native, surface, content, changed);
        return;
    }
    // B_RGB32 is already SDL's XRGB 8888: shown straight from the content.
    const std::vector<clipping_rect>& areas = changed;
    SDL_Surface* source = nullptr;
    const bool direct = content.space == B_RGB32;
    if (direct) {
        source = SDL_CreateRGBSurfaceWithFormatFrom(content.bits, content.width, content.height, 32,
                                                    content.bytesPerRow, SDL_PIXELFORMAT_RGB888);
    } else {
        if (!MakeStage(native, content.width, content.height))
            return;
        source = native.stage;
    }
    if (source == nullptr)
        return;
    const ScreenPlacement& placement = native.placement;
    {
        ScanOut scanOut;
        for (const clipping_rect& requested : areas) {
            const clipping_rect area{std::max(requested.left, 0), std::max(requested.top, 0),
                                     std::min(requested.right, content.width - 1),
                                     std::min(requested.bottom, content.height - 1)};
            if (area.left > area.right || area.top > area.bottom)
                continue;
            if (!direct) {
                for (int32 y = area.top; y <= area.bottom; y++) {
                    auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(source->pixels) +
                                                          int64(y) * source->pitch);
                    convert_row_to_xrgb32(content.Row(y) + int64(area.left) * bytes_per_pixel(content.space),
                                          content.space, area.right - area.left + 1, row + area.left);
                }
            }
            if (placement.Scaled())
                continue;
            const SDL_Rect from{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
            const SDL_Rect to = sdl_copy_rect(source, from, surface, placement.dest.x + area.left,
                                              placement.dest.y + area.top);
            if (to.w > 0 && to.h > 0)
                ToDisplay(native, surface, to);
        }
        if (placement.Scaled()) {
            SDL_Rect to = placement.dest;
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            if (surface->format->format == SDL_PIXELFORMAT_RGB888)
                SDL_SoftStretchLinear(source, nullptr, surface, &to);
            else
                SDL_BlitScaled(source, nullptr, surface, &to);
            ToDisplay(native, surface, SDL_Rect{0, 0, surface->w, surface->h});
        }
    }
    if (direct)
        SDL_FreeSurface(source);
}

bool SdlNativeBackend::MakeStage(Native& native, int32 width, int32 height) {
    if (native.stage != nullptr && native.stage->w == width && native.stage->h == height)
        return true;
    if (native.stage != nullptr)
        SDL_FreeSurface(native.stage);
    native.stage = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    // A new stage holds nothing the guard has shown: its next picture is
    // written whole.
    native.guard.Reset();
    return native.stage != nullptr;
}

void SdlNativeBackend::PresentGuarded(Native& native, SDL_Surface* surface, const Surface& content,
                                      const std::vector<clipping_rect>& changed) {
    if (!MakeStage(native, content.width, content.height))
        return;
    const clipping_rect whole{0, 0, content.width - 1, content.height - 1};
    native.guard.Pass(content, changed, static_cast<uint8*>(native.stage->pixels), native.stage->pitch,
                      double(SDL_GetTicks64()) / 1000.0);
    // The surface keeps what the stage showed: only what the guard wrote
    // there goes again, unless the display lost it.
    const bool again = native.showWhole || native.shownOn != surface;
    native.showWhole = false;
    native.shownOn = surface;
    const clipping_rect written = native.guard.Written();
    std::vector<clipping_rect> areas;
    if (again)
        areas.push_back(whole);
    else if (written.left <= written.right)
        areas.push_back(written);
    const ScreenPlacement& placement = native.placement;
    if (placement.Scaled()) {
        if (areas.empty())
            return;
        SDL_Rect to = placement.dest;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (surface->format->format == SDL_PIXELFORMAT_RGB888)
            SDL_SoftStretchLinear(native.stage, nullptr, surface, &to);
        else
            SDL_BlitScaled(native.stage, nullptr, surface, &to);
        ToDisplay(native, surface, SDL_Rect{0, 0, surface->w, surface->h});
        return;
    }
    for (const clipping_rect& requested : areas) {
        const clipping_rect area{std::max(requested.left, 0), std::max(requested.top, 0),
                                 std::min(requested.right, whole.right),
                                 std::min(requested.bottom, whole.bottom)};
        if (area.left > area.right || area.top > area.bottom)
            continue;
        const SDL_Rect from{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
        const SDL_Rect to = sdl_copy_rect(native.stage, from, surface, placement.dest.x + area.left,
                                          placement.dest.y + area.top);
        if (to.w > 0 && to.h > 0)
            ToDisplay(native, surface, to);
    }
}

SdlNativeBackend::Native* SdlNativeBackend::OverlayTarget() {
    Native* active = nullptr;
    for (auto& [id, native] : fWindows) {
        if (native.state.shown && native.state.fullScreen)
            return &native;
        if (native.state.shown && native.state.active)
            active = &native;
    }
    return active;
}

void SdlNativeBackend::ToDisplay(Native& native, SDL_Surface* surface, const SDL_Rect& area) {
    const ScreenOverlay* overlay = fOverlay && OverlayTarget() == &native ? &*fOverlay : nullptr;
    int32 left = 0, top = 0;
    if (overlay != nullptr) {
        // `where` is in the target's content coordinates.
        const ScreenPlacement& placement = native.placement;
        const float scaleX =
            native.contentWidth > 0 ? float(placement.dest.w) / float(native.contentWidth) : 1;
        const float scaleY =
            native.contentHeight > 0 ? float(placement.dest.h) / float(native.contentHeight) : 1;
        left = placement.dest.x + int32(overlay->where.x * scaleX);
        top = placement.dest.y + int32(overlay->where.y * scaleY);
    }
    sdl_present(native.window, surface, area, overlay, left, top);
}

void SdlNativeBackend::SetOverlay(const ScreenOverlay* overlay) {
    Native* before = fOverlay ? OverlayTarget() : nullptr;
    fOverlay = overlay ? std::optional<ScreenOverlay>(*overlay) : std::nullopt;
    Native* after = fOverlay ? OverlayTarget() : nullptr;
    // Shown again whole: without the old overlay, with the new one.
    if (fInput == nullptr)
        return;
    if (before != nullptr) {
        before->showWhole = true;
        fInput->WindowExposed(before->state.id);
    }
    if (after != nullptr && after != before) {
        after->showWhole = true;
        fInput->WindowExposed(after->state.id);
    }
}

void SdlNativeBackend::Dispatch(const SDL_Event& event, std::vector<SDL_Event>& keys) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        keys.push_back(event);
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool motion = event.type == SDL_MOUSEMOTION;
        Native* native = FindSdl(motion ? event.motion.windowID : event.button.windowID);
        if (native == nullptr)
            return;
        if (motion)
            fButtons = ButtonsFromSdl(event.motion.state);
        else if (event.type == SDL_MOUSEBUTTONDOWN)
            fButtons |= ButtonsFromSdl(SDL_BUTTON(event.button.button));
        else
            fButtons &= ~ButtonsFromSdl(SDL_BUTTON(event.button.button));
        const int32 x = motion ? event.motion.x : event.button.x;
        const int32 y = motion ? event.motion.y : event.button.y;
        // Window points to content pixels; outside the window (a button
        // held) the point goes on past its edges, unclamped.
        const ScreenPlacement& p = native->placement;
        const float px = float(x) * p.pixelsPerPoint, py = float(y) * p.pixelsPerPoint;
        const float cx =
            p.dest.w > 0 ? (px - float(p.dest.x)) * float(native->contentWidth) / float(p.dest.w) : 0;
        const float cy =
            p.dest.h > 0 ? (py - float(p.dest.y)) * float(native->contentHeight) / float(p.dest.h) : 0;
        fInput->WindowPointerEvent(native->state.id, BPoint(std::floor(cx), std::floor(cy)), fButtons);
        return;
    }
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: {
        SdlDropCollector::Drop drop;
        if (!fDrops.Take(event.drop, &drop))
            return;
        Native* native = FindSdl(drop.windowId);
        if (native == nullptr && drop.windowId == 0 && SDL_GetMouseFocus() != nullptr)
            native = FindSdl(SDL_GetWindowID(SDL_GetMouseFocus()));
        if (native == nullptr)
            return;
        // Where it fell, in content pixels (the middle when the display
        // does not say).
        const ScreenPlacement& p = native->placement;
        int32 x = 0, y = 0;
        BPoint local(float(native->contentWidth / 2), float(native->contentHeight / 2));
        if (sdl_pointer_in_window(SDL_GetWindowID(native->window), &x, &y) && p.dest.w > 0 && p.dest.h > 0) {
            const float px = float(x) * p.pixelsPerPoint, py = float(y) * p.pixelsPerPoint;
            local =
                BPoint(std::floor((px - float(p.dest.x)) * float(native->contentWidth) / float(p.dest.w)),
                       std::floor((py - float(p.dest.y)) * float(native->contentHeight) / float(p.dest.h)));
        }
        fInput->WindowFilesDropped(native->state.id, local, drop.paths);
        return;
    }
    case SDL_WINDOWEVENT: {
        Native* native = FindSdl(event.window.windowID);
        if (native == nullptr)
            return;
        const uint64 id = native->state.id;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            fInput->WindowActivated(id);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            fInput->WindowCloseRequested(id);
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (!native->fullScreen && fPositionsKnown) {
                native->state.frame = {
                    event.window.data1, event.window.data2,
                    event.window.data1 + native->state.frame.right - native->state.frame.left,
                    event.window.data2 + native->state.frame.bottom - native->state.frame.top};
                fInput->WindowMoved(id, event.window.data1, event.window.data2);
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            fInput->WindowViewable(id, false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            native->showWhole = true;
            fInput->WindowViewable(id, true);
            fInput->WindowExposed(id);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdatePlacement(*native); // which has the next present show it whole
            fInput->WindowExposed(id);
            break;
        default:
            break;
        }
        return;
    }
    default:
        return;
    }
}

void SdlNativeBackend::Pump() {
    if (fInput == nullptr)
        return;
    std::vector<SDL_Event> keys;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Dispatch(event, keys);
    if (!keys.empty()) {
        bool exposed = false;
        fKeys.Translate(keys, ScreenPlacement{}, fInput, &exposed);
    }
}

bool SdlNativeBackend::InputWaiting() {
    if (fWindows.empty())
        return false;
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlNativeBackend::Stop() {
    for (auto& [id, native] : fWindows) {
        if (native.stage != nullptr)
            SDL_FreeSurface(native.stage);
        sdl_end_window(native.window);
    }
    if (!fWindows.empty())
        SDL_PumpEvents(); // let the display see them go now
    fWindows.clear();
    if (fInput != nullptr)
        SDL_StopTextInput();
    fInput = nullptr;
    fDisplayFd = -1;
}

void SdlNativeBackend::ThreadEnding() {
    sdl_thread_ending();
}
