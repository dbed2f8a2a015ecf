// flarion's drawing: the whole picture in one flat colour whose brightness
// follows how far the frame's average level dropped since the last frame drawn.
//
// Pure functions of their arguments. [render thread] The window class
// (StrobeWindow) calls them with its window locked, after its turn check:
// UpdateStrobe on its fLastAverage and fStrobeLevel (also when the colour space
// turns out to be refused), then one of the fills with
// ScaledColor(fColor, fStrobeLevel). They never block, allocate nothing and
// write only inside the region they are given; the caller keeps ownership of
// every buffer.
#pragma once

#include "plugins/shell/pixel_format.h"

namespace flarion {

using shell::CellSize;
using shell::PaletteIndexFunc;

// The mean magnitude of all `count` values (both channels), truncated. An
// empty frame (count 0 or below; `frame` may then be null) counts as silence: 0.
int32 FrameAverage(const int16* frame, int32 count);

// The brightness 0..255 for a frame of `average` after one of `lastAverage`:
// half the drop, clamped; no drop or a rise gives 0.
int32 StrobeLevel(int32 lastAverage, int32 average);

// One frame's level update, for a frame that passed the turn check: sets
// `strobeLevel` from the drop since `lastAverage`, then `lastAverage` to this
// frame's average. Answers the new level.
int32 UpdateStrobe(int32& lastAverage, int32& strobeLevel, const int16* frame, int32 count);

// The colour 0xRRGGBBAA with each component scaled by level / 256 (alpha
// unused; level 0 gives black, 255 turns 255 into 254).
rgb_color ScaledColor(uint32 color, int32 level);

// The fills: every pixel of the width * height region takes one value. A region
// with no pixel is left alone. Each answers 0.
int32 Render8(int8* bits, CellSize size, uint8 index);
int32 Render16(int16* bits, CellSize size, color_space space, rgb_color scaled);
int32 Render32(int32* bits, CellSize size, rgb_color scaled);

// The cell of the engine's picture: picks the fill by `space` and answers its
// result, or -1 without touching `bits` for a space other than B_CMAP8,
// B_RGB16, B_RGB15, B_RGBA15 and B_RGB32. `paletteIndex` is called once with
// the scaled colour, and only for B_CMAP8.
int32 RenderDirect(void* bits, CellSize size, color_space space, rgb_color scaled,
                   PaletteIndexFunc paletteIndex);

// The plug-in's own 256 x 256 B_CMAP8 window bitmap (65536 bytes).
void RenderWindowBitmap(uint8* bits, uint8 index);

} // namespace flarion
