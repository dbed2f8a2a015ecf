#pragma once

#include "platform/support/SupportDefs.h"

struct rgb_color {
    uint8 red = 0;
    uint8 green = 0;
    uint8 blue = 0;
    uint8 alpha = 255;
    constexpr bool operator==(const rgb_color&) const = default;
};

constexpr rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255) {
    return {r, g, b, a};
}

// Pixel formats by their fixed codes. The type crosses the plug-in interface as
// a 32-bit integer, which the interface header's opaque declaration matches.
enum color_space : int32_t {
    B_NO_COLOR_SPACE = 0,
    B_GRAY8 = 0x0002,
    B_CMAP8 = 0x0004,
    B_RGB16 = 0x0005,
    B_RGB32 = 0x0008,
    B_RGB24 = 0x0003,
    B_RGB15 = 0x0010,
    B_RGBA15 = 0x2010,
    B_RGBA32 = 0x2008,
};

// Bytes per pixel of a colour space, 0 for one the platform does not handle.
constexpr int32 bytes_per_pixel(color_space space) {
    switch (space) {
    case B_CMAP8:
    case B_GRAY8:
        return 1;
    case B_RGB15:
    case B_RGBA15:
    case B_RGB16:
        return 2;
    case B_RGB24:
        return 3;
    case B_RGB32:
    case B_RGBA32:
        return 4;
    default:
        return 0;
    }
}

constexpr type_code make_type_code(char a, char b, char c, char d) {
    return (uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) | uint32(uint8(d));
}

// A rectangle in whole pixels with inclusive edges, as the frame buffer's clip
// lists are made of.
struct clipping_rect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    constexpr bool operator==(const clipping_rect&) const = default;
};
