// Blending the screen overlay over a display's XRGB 8888 pixels, and the one
// place where every picture of the sdl backends goes to the display.
#pragma once

#include <SDL.h>

#include "platform/server/ScreenOverlay.h"

// [any thread] Blends the part of `overlay` (its top left corner at (left,
// top) in the target) that falls inside `area` over `pixels` (rows `stride`
// words apart, `area` inside them). Straight alpha: 255 covers, 0 leaves the
// pixel as it was.
void blend_overlay(const ScreenOverlay& overlay, int32 left, int32 top, const SDL_Rect& area, uint32* pixels,
                   int32 stride);

// [server thread] Sends `area` (window pixels) of `surface`, the window's
// own, to the display. Every picture an sdl window shows (either backend,
// every window) passes here, in XRGB 8888 in `surface` and with nothing over
// it yet; then the overlay, when given, is blended over it, its top left at
// (overlayLeft, overlayTop) of the window.
void sdl_present(SDL_Window* window, SDL_Surface* surface, const SDL_Rect& area, const ScreenOverlay* overlay,
                 int32 overlayLeft, int32 overlayTop);
