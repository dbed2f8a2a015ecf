// bivane's drawing: two scopes side by side, the frame's left channel (even
// values) in the left half of the picture and its right channel (odd values)
// in the right half, one dot per column in the user's colour on black.
//
// Pure functions of their arguments. [render thread] The window class
// (VivodaDididWindow) calls them with its window locked, after its turn check,
// with the region's size worked out from fCellRect (shell::CellSizeOf): a cell
// thread for the engine's picture, the separate-window thread for the window
// bitmap. They never block, allocate nothing and write only inside the region
// they are given; the caller keeps ownership of every buffer.
#pragma once

#include "plugins/shell/pixel_format.h"

namespace bivane {

using shell::CellSize;
using shell::PaletteIndexFunc;

// Every draw below first clears the whole region to 0, then sets exactly one
// pixel per column. The frame holds `count` interleaved (left, right) values;
// only whole pairs are read, so a trailing odd value is ignored, and a frame
// without a whole pair (count below 2) draws as silence: one line across the
// middle row. `frame` may be null when count is below 2. A region with no
// pixel is left alone. Each answers 0.

// B_CMAP8: `index` is the colour's palette index. `bits` holds
// size.width * size.height bytes.
int32 Render8(int8* bits, CellSize size, uint8 index, const int16* frame, int32 count);

// B_RGB16 (5-6-5) or B_RGB15 / B_RGBA15 (5-5-5) as `space` says; `color` is
// 0xRRGGBBAA, alpha unused. `bits` holds width * height 16-bit words.
int32 Render16(int16* bits, CellSize size, color_space space, uint32 color, const int16* frame, int32 count);

// B_RGB32; `bits` holds width * height 32-bit words.
int32 Render32(int32* bits, CellSize size, uint32 color, const int16* frame, int32 count);

// The cell of the engine's picture: picks the drawing by `space` and answers
// its result, or -1 without touching `bits` for a space other than B_CMAP8,
// B_RGB16, B_RGB15, B_RGBA15 and B_RGB32. `paletteIndex` is called once, and
// only for B_CMAP8.
int32 RenderDirect(void* bits, CellSize size, color_space space, uint32 color, PaletteIndexFunc paletteIndex,
                   const int16* frame, int32 count);

// The plug-in's own 256 x 256 B_CMAP8 window bitmap (65536 bytes).
void RenderWindowBitmap(uint8* bits, uint8 index, const int16* frame, int32 count);

} // namespace bivane
