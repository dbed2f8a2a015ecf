// Pixels in the colour spaces the engine hands over, and the shell's exact
// conversion of a 32-bit picture into each of them.
#pragma once

#include <cstddef>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

namespace vxshell {

// Width and height of a region in pixels; either may be 0 (no pixel).
struct Size {
    int32 width = 0;
    int32 height = 0;
    constexpr size_t Pixels() const { return IsEmpty() ? 0 : size_t(width) * size_t(height); }
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const Size&) const = default;
};

// 0x00RRGGBB, the B_RGB32 pixel.
constexpr uint32 RGB32(uint8 red, uint8 green, uint8 blue) {
    return (uint32(red) << 16) | (uint32(green) << 8) | blue;
}
// The 16-bit packings of a 0x00RRGGBB pixel: B_RGB16 is 5-6-5, B_RGB15 and
// B_RGBA15 5-5-5 with the top bit 0. Each keeps a component's high bits.
constexpr uint16 RGB16Of(uint32 pixel) {
    return uint16((((pixel >> 19) & 0x1F) << 11) | (((pixel >> 10) & 0x3F) << 5) | ((pixel >> 3) & 0x1F));
}
constexpr uint16 RGB15Of(uint32 pixel) {
    return uint16((((pixel >> 19) & 0x1F) << 10) | (((pixel >> 11) & 0x1F) << 5) | ((pixel >> 3) & 0x1F));
}

// Bytes per pixel of a space the shell draws, 0 for any other.
int32 BytesPerPixel(color_space space);

// [any thread] The main screen's palette index for every 5-5-5 colour, as
// BScreen::IndexForColor answers it (which looks colours up at that
// precision); built on the first call, which may wait for the window server.
// The shell calls it from screen_modified, so drawing never waits.
const uint8* PaletteTable();
// The palette index of a 0x00RRGGBB pixel through that table.
inline uint8 PaletteIndexOf(const uint8* table, uint32 pixel) {
    return table[RGB15Of(pixel)];
}

// Converts `size.Pixels()` 32-bit pixels into the picture's space (B_CMAP8
// through `palette`, which may be null for the other spaces). B_RGB32 is
// copied. Answers false, writing nothing, for a space it does not know.
bool ConvertFromRGB32(const uint32* source, void* bits, size_t pixels, color_space space,
                      const uint8* palette);

} // namespace vxshell
