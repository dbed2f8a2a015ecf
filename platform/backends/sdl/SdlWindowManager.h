// Whether the display's windows are managed, which decides how the sdl
// backend goes full screen.
#pragma once

#include <SDL.h>

// [server thread] True when a window manager (or a compositor of its own, as
// under Wayland) looks after `window`, so that SDL's full screen works;
// false on a bare X server, where nobody would resize the window for it.
bool WindowManagerPresent(SDL_Window* window);
