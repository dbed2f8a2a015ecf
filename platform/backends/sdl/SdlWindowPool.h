// Native windows made and ended for the sdl backends, kept for reuse where
// the display's driver cannot be trusted with a destroyed one.
//
// SDL 2.26's Wayland driver, drawing title bars with libdecor, leaves a
// hidden window's xdg_toplevel alive, and the compositor still configures it
// later (when the focus moves on from it, say). libdecor then calls SDL back
// with the SDL window the frame was made for: after SDL_DestroyWindow, freed
// memory, and the player crashes in SDL's configure handler. So on Wayland an
// ended window is hidden and kept for the next window made with the same
// flags; there are never more of them than the most windows shown at once.
// Elsewhere windows are destroyed as before.
#pragma once

#include <SDL.h>

#include "platform/kernel/OS.h"

// [server thread, server lock held] A window as SDL_CreateWindow makes it:
// one ended before with the same `flags`, retitled, resized and moved, or a
// new one. nullptr when SDL cannot make one.
SDL_Window* sdl_take_window(const char* title, int x, int y, int width, int height, uint32 flags);

// [server thread, server lock held] Ends a window taken above: hidden and
// kept on Wayland, destroyed elsewhere.
void sdl_end_window(SDL_Window* window);
