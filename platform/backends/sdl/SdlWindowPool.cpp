#include "platform/backends/sdl/SdlWindowPool.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Under the server's lock, like every other SDL call of the backends; for
// the life of the process, as SDL video is.
std::map<SDL_Window*, uint32> gMadeWith;
std::vector<SDL_Window*> gKept;

bool KeepsEndedWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "wayland") == 0;
}

} // namespace

SDL_Window* sdl_take_window(const char* title, int x, int y, int width, int height, uint32 flags) {
    const auto kept = std::find_if(gKept.begin(), gKept.end(),
                                   [&](SDL_Window* window) { return gMadeWith[window] == flags; });
    if (kept == gKept.end()) {
        SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
        if (window != nullptr)
            gMadeWith[window] = flags;
        return window;
    }
    SDL_Window* window = *kept;
    gKept.erase(kept);
    SDL_SetWindowTitle(window, title);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
    if ((flags & SDL_WINDOW_SHOWN) != 0)
        SDL_ShowWindow(window);
    return window;
}

void sdl_end_window(SDL_Window* window) {
    if (window == nullptr)
        return;
    if (!KeepsEndedWindows()) {
        gMadeWith.erase(window);
        SDL_DestroyWindow(window);
        return;
    }
    // Back to what SDL_CreateWindow made: not full screen, its border as
    // asked, hidden.
    const uint32 flags = gMadeWith[window];
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
        SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, (flags & SDL_WINDOW_BORDERLESS) != 0 ? SDL_FALSE : SDL_TRUE);
    SDL_HideWindow(window);
    gKept.push_back(window);
}
