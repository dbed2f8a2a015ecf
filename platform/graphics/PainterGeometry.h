// Whole-pixel geometry shared by the painter's files: turning float
// coordinates into pixels safely and meeting them with clip rectangles.
#pragma once

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Point.h"
#include "platform/support/Rect.h"

// Inclusive pixel edges, wide enough that adding an origin to any rounded
// coordinate cannot overflow.
struct PixelBox {
    int64 left;
    int64 top;
    int64 right;
    int64 bottom;
    bool IsEmpty() const { return left > right || top > bottom; }
};

// Rounds a coordinate to the nearest pixel, bounded far beyond any surface;
// false for NaN.
bool round_coordinate(float value, int64* pixel);

// `r` rounded and moved by the origin; false when a coordinate is NaN or the
// rectangle is inverted.
bool to_pixel_box(BRect r, int32 originX, int32 originY, PixelBox* box);

// The common part of a box and a clip rectangle; false when they do not meet.
bool intersect(const PixelBox& box, const clipping_rect& clip, clipping_rect* common);
