// A buffer of pixels the painter draws into: a window's own buffer, a bitmap,
// or the frame buffer.
#pragma once

#include "platform/graphics/PixelFormat.h"
#include "platform/support/GraphicsDefs.h"

// A borrowed view of pixel memory: it owns nothing, and whoever hands it out
// keeps `bits` alive (and unchanged in size) for as long as it is used.
// Row y starts at bits + y * bytesPerRow; pixels are packed as PixelFormat.h says.
struct Surface {
    uint8* bits = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    color_space space = B_NO_COLOR_SPACE;

    // Whether it can be drawn into and read: memory, a positive size, a known
    // space and rows wide enough for their pixels.
    bool IsValid() const {
        return bits != nullptr && width > 0 && height > 0 && is_supported_color_space(space) &&
               int64(bytesPerRow) >= int64(width) * bytes_per_pixel(space);
    }
    uint8* Row(int32 y) const { return bits + int64(y) * bytesPerRow; }
};
