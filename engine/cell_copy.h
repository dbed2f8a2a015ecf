// The copy of the engine's picture into the frame buffer, as a pure function of
// its arguments, so that it is measured on its own as well as inside the engine.
#pragma once

#include "engine/CellLayout.h"
#include "platform/support/GraphicsDefs.h"

// [host audio thread in the engine, holding the connect lock; any thread
// otherwise] Copies the n x n cells of `picture` (laid out as `cells` says)
// into the frame buffer: cell k goes to grid row k / n and column k % n of the
// window whose left-top pixel is (windowLeft, windowTop) in screen
// coordinates. Writes only inside the `clipCount` rectangles of `clips`
// (screen coordinates, inclusive, each inside the frame buffer) and reads only
// the cells' pixels. `frameBits` is the frame buffer's first byte, rows
// `bytesPerRow` apart, with the picture's pixel size (cells.bytesPerPixel).
// Never blocks, allocates nothing, keeps no pointer.
void copy_cells_to_screen(const uint8* picture, const CellLayout& cells, uint8* frameBits, int32 bytesPerRow,
                          int32 windowLeft, int32 windowTop, const clipping_rect* clips, int32 clipCount);

// [a cell's render thread in the engine, while the frame thread holds the
// connect lock; any thread otherwise] Cell `cell` alone: exactly the pixels
// copy_cells_to_screen writes for it, and nothing for a cell outside the
// n x n grid. Copies of different cells touch disjoint bytes, so they may run
// at the same time. Never blocks, allocates nothing, keeps no pointer.
void copy_cell_to_screen(const uint8* picture, const CellLayout& cells, int32 cell, uint8* frameBits,
                         int32 bytesPerRow, int32 windowLeft, int32 windowTop, const clipping_rect* clips,
                         int32 clipCount);
