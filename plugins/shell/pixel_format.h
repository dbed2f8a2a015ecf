// What both visual plug-ins' renderers share: the size of the region they draw
// into, how the user's colour becomes a pixel in each colour space the engine
// hands over, and the palette look-up for 8-bit pictures.
#pragma once

#include <cmath>
#include <cstddef>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

namespace shell {

// Width and height in pixels of a region whose rows follow each other with no
// gap. Either may be 0: such a region holds no pixel and is never written.
struct CellSize {
    int32 width = 0;
    int32 height = 0;
    constexpr size_t Pixels() const { return size_t(width) * size_t(height); }
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const CellSize&) const = default;
};

// The plug-ins' own window: a 256 x 256 B_CMAP8 bitmap, 256 bytes per row.
constexpr CellSize kWindowSize{256, 256};

// One edge's pixel count: ceil(high - low) + 1. Anything below one pixel
// (an invalid rectangle, NaN) gives 0 rather than a negative count.
inline int32 CellExtent(float low, float high) {
    const float extent = std::ceil(high - low) + 1.0f;
    if (!(extent >= 1.0f))
        return 0;
    if (extent >= 2147483520.0f) // the largest float below 2^31
        return 2147483520;
    return static_cast<int32>(extent);
}

// [any thread] The region that screen_modified's rectangle stands for.
inline CellSize CellSizeOf(const BRect& rect) {
    return {CellExtent(rect.left, rect.right), CellExtent(rect.top, rect.bottom)};
}

// The drawing colour 0xRRGGBBAA as components; its alpha byte is never used.
constexpr rgb_color ColorOf(uint32 rgba) {
    return make_color(uint8(rgba >> 24), uint8(rgba >> 16), uint8(rgba >> 8), 255);
}

// B_RGB16: 5-6-5, red in the top bits.
constexpr uint16 PackRGB16(rgb_color c) {
    return uint16(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

// B_RGB15 and B_RGBA15: 5-5-5, red in bits 10-14. The top bit stays 0, as the
// unused top byte of a B_RGB32 pixel does.
constexpr uint16 PackRGB15(rgb_color c) {
    return uint16(((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
}

// The 16-bit pixel for one of the three 16-bit spaces.
constexpr uint16 Pack16(color_space space, rgb_color c) {
    return space == B_RGB15 || space == B_RGBA15 ? PackRGB15(c) : PackRGB16(c);
}

// B_RGB32: blue in the lowest byte, then green, then red; top byte 0.
constexpr uint32 PackRGB32(rgb_color c) {
    return (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

// How a renderer stores pixels for a colour space; kNone for every space it
// leaves alone (the caller answers -1 and writes nothing).
enum class PixelDepth { kNone, k8, k16, k32 };

constexpr PixelDepth DepthOf(color_space space) {
    switch (space) {
    case B_CMAP8:
        return PixelDepth::k8;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
        return PixelDepth::k16;
    case B_RGB32:
        return PixelDepth::k32;
    default:
        return PixelDepth::kNone;
    }
}

// The palette index of the main screen's colour nearest to (red, green, blue),
// as BScreen(B_MAIN_SCREEN_ID).IndexForColor(red, green, blue, 255) answers it.
// The window class passes such a function; renderers call it at most once per
// frame and only for B_CMAP8 pictures. [render thread] May wait for the
// window server.
typedef uint8 (*PaletteIndexFunc)(uint8 red, uint8 green, uint8 blue);

} // namespace shell
