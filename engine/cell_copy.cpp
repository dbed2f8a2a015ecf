#include "engine/cell_copy.h"

#include <string.h>

#include <algorithm>

// Clip by clip, the bottom row and the right cell first; the clips are
// disjoint, so the order does not change what the screen shows.
void copy_cells_to_screen(const uint8* picture, const CellLayout& cells, uint8* frameBits, int32 bytesPerRow,
                          int32 windowLeft, int32 windowTop, const clipping_rect* clips, int32 clipCount) {
    const int32 n = cells.perSide;
    const int32 bpp = cells.bytesPerPixel;
    for (int32 i = 0; i < clipCount; i++) {
        const clipping_rect& clip = clips[i];
        for (int32 r = n - 1; r >= 0; r--) {
            const int32 cellTop = windowTop + r * cells.height;
            const int32 y0 = std::max(clip.top, cellTop);
            const int32 y1 = std::min(clip.bottom, cellTop + cells.height - 1);
            for (int32 y = y1; y >= y0; y--) {
                const int32 row = y - cellTop;
                uint8* screenRow = frameBits + intptr_t(y) * bytesPerRow;
                for (int32 q = n - 1; q >= 0; q--) {
                    const int32 cellLeft = windowLeft + q * cells.width;
                    const int32 x0 = std::max(clip.left, cellLeft);
                    const int32 x1 = std::min(clip.right, cellLeft + cells.width - 1);
                    if (x1 < x0)
                        continue;
                    const uint8* source = picture + intptr_t(r * n + q) * cells.cellBytes +
                                          intptr_t(row) * cells.rowBytes + intptr_t(x0 - cellLeft) * bpp;
                    memcpy(screenRow + intptr_t(x0) * bpp, source, size_t(x1 - x0 + 1) * bpp);
                }
            }
        }
    }
}
