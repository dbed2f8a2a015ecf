// Pixel packings of the colour spaces the screen, bitmaps and windows use.
// Every function here is pure: [any thread], never blocks, allocates nothing.
//
//   B_CMAP8         one byte, an index into system_palette()
//   B_GRAY8         one byte, the grey level
//   B_RGB15/RGBA15  16-bit word 0ARRRRRGGGGGBBBBB (5-5-5); RGBA15 packs the top
//                   bit set, RGB15 clear; both ignore it when read
//   B_RGB16         16-bit word RRRRRGGGGGGBBBBB (5-6-5)
//   B_RGB24         three bytes B, G, R
//   B_RGB32/RGBA32  32-bit word 0xAARRGGBB, in memory the bytes B, G, R, A
//
// 16- and 32-bit words are stored in the machine's (little-endian) order.
// A colour space without a packing (bytes_per_pixel() == 0) is never written
// and reads as black.
#pragma once

#include "platform/support/GraphicsDefs.h"

// Whether the functions below know how to pack `space`.
constexpr bool is_supported_color_space(color_space space) {
    return bytes_per_pixel(space) > 0;
}

// The value stored for `c` in `space`: CMAP8 the nearest palette index, the
// others c's channels cut to the space's precision. Alpha is kept only in
// B_RGB32/B_RGBA32 (the top byte); 0 for an unsupported space.
uint32 pack_pixel(color_space space, rgb_color c);

// The colour a stored value stands for, channels widened back to 8 bits by
// repeating their top bits (so 0 stays 0 and the largest value gives 255).
// Alpha is 255 except in B_RGBA32; black for an unsupported space.
rgb_color unpack_pixel(color_space space, uint32 value);

// Stores/reads pixel `x` of one row. The caller keeps `x` inside the row.
void write_pixel(uint8* row, int32 x, color_space space, uint32 packed);
uint32 read_pixel(const uint8* row, int32 x, color_space space);

// Stores `packed` into `count` pixels of one row starting at pixel `x`.
void fill_pixels(uint8* row, int32 x, int32 count, color_space space, uint32 packed);

// Converts `width` pixels of one row to 8-bit R, G, B triples (3 * width bytes,
// for PNG and for the SDL backend) or to 0xAARRGGBB words (alpha 0xFF except for
// B_RGBA32). An unsupported space gives black.
void convert_row_to_rgb24(const uint8* src, color_space space, int32 width, uint8* rgb);
void convert_row_to_xrgb32(const uint8* src, color_space space, int32 width, uint32* xrgb);

// Packs `width` 0xAARRGGBB words into one row of `space` (CMAP8 through the
// palette lookup); an unsupported space leaves `dst` untouched.
void convert_row_from_xrgb32(const uint32* xrgb, int32 width, color_space space, uint8* dst);
