// A surface inside a larger block of guard bytes, so that tests can prove
// every write stayed inside the surface and the clip.
#pragma once

#include <vector>

#include "platform/graphics/PixelFormat.h"
#include "platform/graphics/Surface.h"

class GuardedSurface {
public:
    static constexpr int32 kGuard = 8; // pixels (and rows) of guard on every side
    static constexpr uint8 kGuardByte = 0xA5;

    GuardedSurface(int32 width, int32 height, color_space space, rgb_color background = make_color(0, 0, 0))
        : fBpp(bytes_per_pixel(space)), fBytesPerRow((width + 2 * kGuard) * fBpp),
          fMemory(size_t(fBytesPerRow) * (height + 2 * kGuard), kGuardByte) {
        fSurface = Surface{fMemory.data() + kGuard * fBytesPerRow + kGuard * fBpp, width, height,
                           fBytesPerRow, space};
        Fill(background);
    }

    const Surface& surface() const { return fSurface; }
    void Fill(rgb_color c) {
        for (int32 y = 0; y < fSurface.height; y++)
            fill_pixels(fSurface.Row(y), 0, fSurface.width, fSurface.space, pack_pixel(fSurface.space, c));
    }
    uint32 Pixel(int32 x, int32 y) const { return read_pixel(fSurface.Row(y), x, fSurface.space); }
    rgb_color Color(int32 x, int32 y) const { return unpack_pixel(fSurface.space, Pixel(x, y)); }

    // Whether every byte outside the surface's pixels still holds the guard.
    bool GuardsIntact() const {
        const uint8* first = fSurface.bits;
        for (size_t i = 0; i < fMemory.size(); i++) {
            int64 offset = int64(i) - (first - fMemory.data());
            bool inside = offset >= 0 && offset / fBytesPerRow < fSurface.height &&
                          offset % fBytesPerRow < int64(fSurface.width) * fBpp;
            if (!inside && fMemory[i] != kGuardByte)
                return false;
        }
        return true;
    }

private:
    int32 fBpp;
    int32 fBytesPerRow;
    std::vector<uint8> fMemory;
    Surface fSurface;
};
