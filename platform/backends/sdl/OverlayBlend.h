// Blending the screen overlay over a display's XRGB 8888 pixels.
#pragma once

#include <SDL.h>

#include "platform/server/ScreenOverlay.h"

// [any thread] Blends the part of `overlay` (its top left corner at (left,
// top) in the target) that falls inside `area` over `pixels` (rows `stride`
// words apart, `area` inside them). Straight alpha: 255 covers, 0 leaves the
// pixel as it was.
void blend_overlay(const ScreenOverlay& overlay, int32 left, int32 top, const SDL_Rect& area, uint32* pixels,
                   int32 stride);
