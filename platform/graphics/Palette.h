// The 8-bit screen's palette. B_CMAP8 pixels are indices into it; the screen,
// bitmaps, screenshots and the painter all read the same table.
#pragma once

#include "platform/support/GraphicsDefs.h"

enum : int32 {
    B_PALETTE_SIZE = 256,
};

// [any thread] The 256 entries of the project's own palette: a 6 x 6 x 6
// colour cube (entries 0 to 215, levels 0, 51, ... 255, red slowest, so entry 0
// is black and entry 215 white) followed by 40 greys between the cube's greys.
// Every alpha is 255. The table is static and never changes; never blocks.
const rgb_color* system_palette();

// [any thread] The index of the palette entry nearest to (r, g, b) (squared
// distance in RGB). Colours are looked up by their top five bits per channel in
// a table built once, on first use, behind a thread-safe initialisation; after
// that the call never blocks and allocates nothing. Black gives 0, white the
// white entry.
uint8 palette_index_for_color(uint8 r, uint8 g, uint8 b);
