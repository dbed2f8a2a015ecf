#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/Painter.h"
#include "platform/graphics/PainterGeometry.h"

namespace {

bool memory_overlaps(const Surface& a, const Surface& b) {
    auto aStart = reinterpret_cast<uintptr_t>(a.bits), bStart = reinterpret_cast<uintptr_t>(b.bits);
    auto aEnd = aStart + uintptr_t(a.bytesPerRow) * uintptr_t(a.height);
    auto bEnd = bStart + uintptr_t(b.bytesPerRow) * uintptr_t(b.height);
    return aStart < bEnd && bStart < aEnd;
}

// A private copy of a source that shares memory with the target, so that
// writing the target never changes pixels still to be read.
Surface detached(const Surface& source, const Surface& target, std::vector<uint8>* storage) {
    if (!memory_overlaps(source, target))
        return source;
    storage->assign(source.bits, source.bits + size_t(source.bytesPerRow) * size_t(source.height));
    Surface copy = source;
    copy.bits = storage->data();
    return copy;
}

// The source pixel for destination offset `d` of `dw` when `sw` pixels are
// spread over them: the one under the destination pixel's centre.
int64 scaled(int64 d, int64 sw, int64 dw) {
    return int64((__int128(2) * d + 1) * sw / (__int128(2) * dw));
}

} // namespace

void Painter::DrawPixels(const Surface& source, BRect sourceRect, BRect destRect) {
    PixelBox s, d;
    if (fClip.empty() || !source.IsValid() || !to_pixel_box(sourceRect, 0, 0, &s) ||
        !to_pixel_box(destRect, fOriginX, fOriginY, &d))
        return;
    std::vector<uint8> storage;
    Surface from = detached(source, fTarget, &storage);
    CopyPixels(from, s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1, d.left, d.top,
               d.right - d.left + 1, d.bottom - d.top + 1);
}

void Painter::Blit(const Surface& source, int32 sx, int32 sy, int32 dx, int32 dy, int32 w, int32 h) {
    if (fClip.empty() || !source.IsValid() || w <= 0 || h <= 0)
        return;
    std::vector<uint8> storage;
    Surface from = detached(source, fTarget, &storage);
    CopyPixels(from, sx, sy, w, h, int64(dx) + fOriginX, int64(dy) + fOriginY, w, h);
}

// Copies the sw x sh block at (sl, st) of `source` onto the dw x dh block at
// (dl, dt) of the target, nearest-neighbour; source pixels outside the source
// and destination pixels outside the clip are skipped.
void Painter::CopyPixels(const Surface& source, int64 sl, int64 st, int64 sw, int64 sh, int64 dl, int64 dt,
                         int64 dw, int64 dh) {
    const bool sameSpace = source.space == fTarget.space;
    const bool unscaled = sw == dw;
    const int32 bpp = bytes_per_pixel(fTarget.space);
    // Where the source block's visible columns land, when it is not scaled.
    const PixelBox dest{dl, dt, dl + dw - 1, dt + dh - 1};
    for (const clipping_rect& clip : fClip) {
        clipping_rect part;
        if (!intersect(dest, clip, &part))
            continue;
        for (int32 y = part.top; y <= part.bottom; y++) {
            const int64 srcY = st + scaled(y - dt, sh, dh);
            if (srcY < 0 || srcY >= source.height)
                continue;
            const uint8* srcRow = source.Row(int32(srcY));
            uint8* dstRow = fTarget.Row(y);
            int64 first = part.left, last = part.right;
            if (unscaled) {
                // Only columns whose source exists.
                first = std::max(first, dl - sl);
                last = std::min(last, dl - sl + source.width - 1);
                if (first > last)
                    continue;
                if (sameSpace) {
                    std::memmove(dstRow + first * bpp, srcRow + (first - dl + sl) * bpp,
                                 size_t(last - first + 1) * bpp);
                    continue;
                }
            }
            for (int64 x = first; x <= last; x++) {
                const int64 srcX = unscaled ? x - dl + sl : sl + scaled(x - dl, sw, dw);
                if (srcX < 0 || srcX >= source.width)
                    continue;
                uint32 value = read_pixel(srcRow, int32(srcX), source.space);
                if (!sameSpace)
                    value = pack_pixel(fTarget.space, unpack_pixel(source.space, value));
                write_pixel(dstRow, int32(x), fTarget.space, value);
            }
        }
    }
}
