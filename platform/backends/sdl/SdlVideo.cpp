#include "platform/backends/sdl/SdlVideo.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

// SDL video is started once and stays up for the life of the process. The
// server stops its backend whenever the last window closes and starts a new
// one with the next; shutting SDL video down each time would unload and load
// the X libraries it opens again and again, and those (and D-Bus) do not
// unload cleanly. Only backends touch it, one at a time under the server's
// lock.
bool gVideoStarted = false;

// Whether the Wayland compositor SDL would use offers a seat. SDL 2.26 does
// not start without one (it crashes setting up the mouse), as on weston's
// headless backend; true when there is nothing to ask.
bool WaylandHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return true;
    bool seat = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (SDL_strcmp(interface, "wl_seat") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat;
}

// False when SDL would start on a Wayland compositor without a seat; then
// X11 is used where a server is there too.
bool UsableVideo() {
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* x11 = SDL_getenv("DISPLAY");
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const bool hasX11 = x11 != nullptr && *x11 != '\0';
    const bool wantsWayland =
        driver != nullptr && *driver != '\0' ? SDL_strcmp(driver, "wayland") == 0 : !hasX11;
    if (wayland == nullptr || *wayland == '\0' || !wantsWayland || WaylandHasSeat())
        return true;
    if (!hasX11)
        return false;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    return true;
}

} // namespace

bool sdl_start_video() {
    if (gVideoStarted)
        return true;
    // Ctrl-C in the terminal keeps its usual meaning.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click on a window that is not focused is a click too, as in the
    // server's own model.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    gVideoStarted = UsableVideo() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The window's own pixels (X's shared memory), not a GL texture: the
    // screen arrives pixel for pixel, and no GL driver's threads come along.
    // Wayland has no such pixels; SDL shows them through a texture there.
    const char* driver = gVideoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver != nullptr && SDL_strcmp(driver, "wayland") != 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return gVideoStarted;
}

int sdl_display_descriptor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        // SDL brings the Wayland client library; ask the one it loaded.
        void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            return -1;
        using GetFd = int (*)(void*);
        auto getFd = reinterpret_cast<GetFd>(dlsym(library, "wl_display_get_fd"));
        const int fd = getFd ? getFd(info.info.wl.display) : -1;
        dlclose(library);
        return fd;
    }
#endif
    return -1;
}

SDL_Rect sdl_copy_rect(SDL_Surface* source, SDL_Rect from, SDL_Surface* target, int x, int y) {
    SDL_Rect to{x, y, from.w, from.h};
    const SDL_Rect inside{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&to, &inside, &to))
        return SDL_Rect{0, 0, 0, 0};
    from = {from.x + to.x - x, from.y + to.y - y, to.w, to.h};
    if (source->format->format != SDL_PIXELFORMAT_RGB888 ||
        target->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(target)) {
        SDL_Rect written = to;
        SDL_BlitSurface(source, &from, target, &written);
        return to;
    }
    const auto* in =
        static_cast<const uint8_t*>(source->pixels) + ptrdiff_t(from.y) * source->pitch + from.x * 4;
    auto* out = static_cast<uint8_t*>(target->pixels) + ptrdiff_t(to.y) * target->pitch + to.x * 4;
    const size_t bytes = size_t(to.w) * 4;
    for (int row = 0; row < to.h; row++)
        std::memcpy(out + ptrdiff_t(row) * target->pitch, in + ptrdiff_t(row) * source->pitch, bytes);
    return to;
}

bool sdl_display_size(SDL_Window* window, int32* width, int32* height) {
    if (!sdl_start_video())
        return false;
    const int index = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool sdl_usable_display_size(int32* width, int32* height) {
    SDL_Rect usable;
    if (!sdl_start_video() || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return false;
    *width = usable.w;
    *height = usable.h;
    return true;
}

void sdl_thread_ending() {
    SDL_TLSCleanup();
}
