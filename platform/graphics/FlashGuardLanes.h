// The flash guard's common path over one row, when no kind is near its
// limit: every changed pixel judged on its own (the pixels of a run share
// state and colour, so they would be judged alike), eight lanes at a time.
// Shared by the guard's files; not for other callers.
#pragma once

#include "platform/graphics/FlashGuardPixel.h"

namespace graphics_private {

// One row of the guard's record, each pointer at the row's first pixel.
struct RowRecord {
    uint32* shown;
    uint16* lumaRef;
    uint16* redRef;
    uint8* direction;
    uint8* joined;
};

enum class RowLayout {
    kXrgb32, // 32-bit words 0xXXRRGGBB, little-endian
    kRgb24,  // R, G, B bytes
};

// The first and last pixel a row call moved; left > right when none.
struct RowSpan {
    int32 left, right;
};

// Moves every pixel of the row whose colour in `pixels` is not its shown
// one to that colour, as Judge does one at a time, adding the fresh joins to
// `rising` and `falling` (general, red). With `out`, writes each such pixel
// there too as an XRGB word, X 0xFF. `wide` takes AVX2 lanes, only where
// HasWideLanes(); both give the same bits.
// [one thread at a time] Never blocks.
RowSpan CommitRow(const uint8* pixels, RowLayout layout, const RowRecord& row, int32 width, uint8* out,
                  MeasureTable& table, int64 rising[2], int64 falling[2], bool wide);

// Whether this processor runs the AVX2 lanes.
bool HasWideLanes();

} // namespace graphics_private
