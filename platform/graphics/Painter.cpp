/*
 * Keeps the painter's clip list and draws boxes, outlines and lines through it. The drawing calls
 * round float coordinates to 64-bit pixels, add the origin, pack the colour once for the target's
 * space and then visit the clip rectangles, writing only what falls inside each. SetClip() and
 * ClearClip() keep the list within the surface, and empty for an invalid target, so the test for
 * an empty list also keeps drawing off such a target.
 */
#include "platform/graphics/Painter.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/PainterGeometry.h"
#include "platform/graphics/Region.h"

namespace {

// floor(num / den) for den > 0.
int64 floor_divide(__int128 num, __int128 den) {
    // Division truncates toward zero, so a negative quotient with a remainder is one too high: -3
    // / 2 gives -1, where the floor is -2.
    __int128 q = num / den;
    if ((num % den) != 0 && num < 0)
        q--;
    return int64(q);
}

} // namespace

Painter::Painter(const Surface& target) : fTarget(target), fTargetValid(target.IsValid()) {
    ClearClip();
}

void Painter::SetClip(const std::vector<clipping_rect>& rects) {
    fClip.clear();
    if (!fTargetValid)
        return;
    const PixelBox bounds{0, 0, fTarget.width - 1, fTarget.height - 1};
    std::vector<clipping_rect> pieces, rest;
    for (const clipping_rect& rect : rects) {
        pieces.clear();
        clipping_rect inside;
        if (intersect(bounds, rect, &inside))
            pieces.push_back(inside);
        // Keep the list disjoint, so that blending never touches a pixel twice.
        for (size_t i = 0; i < fClip.size() && !pieces.empty(); i++) {
            // After each round `pieces` holds what fClip[0] to fClip[i] leave uncovered; a
            // rectangle already covered runs out of pieces and adds nothing.
            rest.clear();
            for (const clipping_rect& piece : pieces)
                RectRegion::Subtract(piece, fClip[i], &rest);
            pieces.swap(rest);
        }
        fClip.insert(fClip.end(), pieces.begin(), pieces.end());
    }
}

void Painter::ClearClip() {
    fClip.clear();
    if (fTargetValid)
        fClip.push_back({0, 0, fTarget.width - 1, fTarget.height - 1});
}

void Painter::SetOrigin(int32 x, int32 y) {
    fOriginX = x;
    fOriginY = y;
}

void Painter::FillBox(int64 left, int64 top, int64 right, int64 bottom, uint32 packed) {
    const PixelBox box{left, top, right, bottom};
    for (const clipping_rect& clip : fClip) {
        clipping_rect part;
        if (!intersect(box, clip, &part))
            continue;
        // The clip lies inside the surface, so each y is a valid row and the width fits in 32
        // bits.
        for (int32 y = part.top; y <= part.bottom; y++)
            fill_pixels(fTarget.Row(y), part.left, part.right - part.left + 1, fTarget.space, packed);
    }
}

void Painter::FillRect(BRect r, rgb_color c) {
    PixelBox box;
    if (fClip.empty() || !to_pixel_box(r, fOriginX, fOriginY, &box))
        return;
    FillBox(box.left, box.top, box.right, box.bottom, pack_pixel(fTarget.space, c));
}

void Painter::StrokeRect(BRect r, rgb_color c) {
    PixelBox b;
    if (fClip.empty() || !to_pixel_box(r, fOriginX, fOriginY, &b))
        return;
    const uint32 packed = pack_pixel(fTarget.space, c);
    FillBox(b.left, b.top, b.right, b.top, packed);
    // Each outline pixel is written once: the sides leave out the corners, and a box one row or
    // column thick skips its second edge. BRect(0, 0, 9, 9) writes 10 + 10 + 8 + 8 = 36 pixels.
    if (b.bottom > b.top)
        FillBox(b.left, b.bottom, b.right, b.bottom, packed);
    if (b.bottom - b.top >= 2) {
        FillBox(b.left, b.top + 1, b.left, b.bottom - 1, packed);
        if (b.right > b.left)
            FillBox(b.right, b.top + 1, b.right, b.bottom - 1, packed);
    }
}

void Painter::StrokeLine(BPoint a, BPoint b, rgb_color c) {
    int64 ax, ay, bx, by;
    if (fClip.empty() || !round_coordinate(a.x, &ax) || !round_coordinate(a.y, &ay) ||
        !round_coordinate(b.x, &bx) || !round_coordinate(b.y, &by))
        return;
    ax += fOriginX;
    bx += fOriginX;
    ay += fOriginY;
    by += fOriginY;
    // For a steep line x and y trade places, so ax and bx run along the longer axis and one pixel
    // per step leaves no gaps.
    const bool steep = std::abs(by - ay) > std::abs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    // Walk along the major axis in increasing order, so that a line and its
    // reverse cover the same pixels.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const uint32 packed = pack_pixel(fTarget.space, c);
    for (const clipping_rect& clip : fClip)
        LineThroughClip(clip, ax, ay, bx, by, steep, packed);
}

// The line runs from (ax, ay) to (bx, by) in major/minor coordinates, ax <= bx.
// Each pixel's minor coordinate is computed from the true end points, so the
// pixels do not depend on how the clip cuts the line.
void Painter::LineThroughClip(const clipping_rect& clip, int64 ax, int64 ay, int64 bx, int64 by, bool steep,
                              uint32 packed) {
    const int64 majorLow = steep ? clip.top : clip.left, majorHigh = steep ? clip.bottom : clip.right;
    const int64 minorLow = steep ? clip.left : clip.top, minorHigh = steep ? clip.right : clip.bottom;
    // Only steps inside the clip are walked, so a very long line costs no more than the clip's
    // extent.
    const int64 first = std::max(ax, majorLow), last = std::min(bx, majorHigh);
    const int64 run = bx - ax, rise = by - ay;
    for (int64 m = first; m <= last; m++) {
        // Rounds to the nearest minor coordinate, halves upward: from (0, 0) to (4, 2) the rows
        // are 0, 1, 1, 2, 2. A single point has run 0 and must not reach the division. The product
        // can pass 64 bits, hence __int128.
        int64 minor =
            run == 0 ? ay : ay + floor_divide(__int128(2) * rise * (m - ax) + run, __int128(2) * run);
        if (minor < minorLow || minor > minorHigh)
            continue;
        int32 x = int32(steep ? minor : m), y = int32(steep ? m : minor);
        write_pixel(fTarget.Row(y), x, fTarget.space, packed);
    }
}
