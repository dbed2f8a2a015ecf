/*
 * Lays the overlay over pixels already in the window's surface and sends the result to the
 * display. sdl_present cuts the overlay to the area being sent and to the surface, blend_overlay
 * mixes it in pixel by pixel, and the area goes out whether or not the overlay touches it.
 */
#include "platform/backends/sdl/OverlayBlend.h"

#include <algorithm>

namespace {

inline uint32 mix(uint32 over, uint32 under, uint32 alpha, int shift) {
    const uint32 a = (over >> shift) & 0xff, b = (under >> shift) & 0xff;
    // Rounded (a * alpha + b * (255 - alpha)) / 255.
    const uint32 sum = a * alpha + b * (255 - alpha) + 128;
    // Divides by 255 without a division: 200 over 100 at alpha 128 gives a sum of 38428, then
    // (38428 + 150) >> 8 = 150.
    return ((sum + (sum >> 8)) >> 8) << shift;
}

} // namespace

void blend_overlay(const ScreenOverlay& overlay, int32 left, int32 top, const SDL_Rect& area, uint32* pixels,
                   int32 stride) {
    // The right and bottom ends are exclusive; an overlay beside the area leaves x0 at or past x1,
    // and nothing is drawn.
    const int32 x0 = std::max(area.x, left), x1 = std::min(area.x + area.w, left + overlay.width);
    const int32 y0 = std::max(area.y, top), y1 = std::min(area.y + area.h, top + overlay.height);
    for (int32 y = y0; y < y1; y++) {
        const uint32* from = overlay.argb.data() + size_t(y - top) * size_t(overlay.width) + (x0 - left);
        uint32* to = pixels + int64(y) * stride + x0;
        for (int32 x = x0; x < x1; x++, from++, to++) {
            const uint32 alpha = *from >> 24;
            if (alpha == 0)
                continue;
            if (alpha == 255) {
                *to = *from & 0xffffff;
                continue;
            }
            *to = mix(*from, *to, alpha, 16) | mix(*from, *to, alpha, 8) | mix(*from, *to, alpha, 0);
        }
    }
}

void sdl_present(SDL_Window* window, SDL_Surface* surface, const SDL_Rect& area, const ScreenOverlay* overlay,
                 int32 overlayLeft, int32 overlayTop) {
    // The frame as it goes to the display: XRGB 8888, `area` of `surface`.
    if (overlay != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        const SDL_Rect placed{overlayLeft, overlayTop, overlay->width, overlay->height};
        const SDL_Rect inside{0, 0, surface->w, surface->h};
        SDL_Rect covered;
        if (SDL_IntersectRect(&placed, &area, &covered) && SDL_IntersectRect(&covered, &inside, &covered))
            blend_overlay(*overlay, overlayLeft, overlayTop, covered, static_cast<uint32*>(surface->pixels),
                          surface->pitch / 4);
    }
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
}
