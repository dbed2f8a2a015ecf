#include "platform/graphics/PixelFormat.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Palette.h"

namespace {

constexpr uint8 widen5(uint32 v) {
    return uint8((v << 3) | (v >> 2));
}
constexpr uint8 widen6(uint32 v) {
    return uint8((v << 2) | (v >> 4));
}

uint16 load16(const uint8* p) {
    uint16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint32 load32(const uint8* p) {
    uint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store16(uint8* p, uint16 v) {
    std::memcpy(p, &v, sizeof v);
}
void store32(uint8* p, uint32 v) {
    std::memcpy(p, &v, sizeof v);
}

uint32 to_xrgb(rgb_color c) {
    return (uint32(c.alpha) << 24) | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

} // namespace

uint32 pack_pixel(color_space space, rgb_color c) {
    switch (space) {
    case B_CMAP8:
        return palette_index_for_color(c.red, c.green, c.blue);
    case B_GRAY8:
        return (uint32(c.red) * 77 + uint32(c.green) * 150 + uint32(c.blue) * 29 + 128) >> 8;
    case B_RGB15:
    case B_RGBA15:
        return (space == B_RGBA15 ? 0x8000u : 0u) | (uint32(c.red >> 3) << 10) | (uint32(c.green >> 3) << 5) |
               (c.blue >> 3);
    case B_RGB16:
        return (uint32(c.red >> 3) << 11) | (uint32(c.green >> 2) << 5) | (c.blue >> 3);
    case B_RGB24:
        return to_xrgb(c) & 0xFFFFFFu;
    case B_RGB32:
    case B_RGBA32:
        return to_xrgb(c);
    default:
        return 0;
    }
}

rgb_color unpack_pixel(color_space space, uint32 value) {
    switch (space) {
    case B_CMAP8:
        return system_palette()[value & 0xFF];
    case B_GRAY8:
        return make_color(uint8(value), uint8(value), uint8(value));
    case B_RGB15:
    case B_RGBA15:
        return make_color(widen5((value >> 10) & 0x1F), widen5((value >> 5) & 0x1F), widen5(value & 0x1F));
    case B_RGB16:
        return make_color(widen5((value >> 11) & 0x1F), widen6((value >> 5) & 0x3F), widen5(value & 0x1F));
    case B_RGB24:
    case B_RGB32:
        return make_color(uint8(value >> 16), uint8(value >> 8), uint8(value));
    case B_RGBA32:
        return make_color(uint8(value >> 16), uint8(value >> 8), uint8(value), uint8(value >> 24));
    default:
        return make_color(0, 0, 0);
    }
}

void write_pixel(uint8* row, int32 x, color_space space, uint32 packed) {
    switch (bytes_per_pixel(space)) {
    case 1:
        row[x] = uint8(packed);
        break;
    case 2:
        store16(row + 2 * int64(x), uint16(packed));
        break;
    case 3: {
        uint8* p = row + 3 * int64(x);
        p[0] = uint8(packed);
        p[1] = uint8(packed >> 8);
        p[2] = uint8(packed >> 16);
        break;
    }
    case 4:
        store32(row + 4 * int64(x), packed);
        break;
    default:
        break;
    }
}

uint32 read_pixel(const uint8* row, int32 x, color_space space) {
    switch (bytes_per_pixel(space)) {
    case 1:
        return row[x];
    case 2:
        return load16(row + 2 * int64(x));
    case 3: {
        const uint8* p = row + 3 * int64(x);
        return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16);
    }
    case 4:
        return load32(row + 4 * int64(x));
    default:
        return 0;
    }
}

void fill_pixels(uint8* row, int32 x, int32 count, color_space space, uint32 packed) {
    if (count <= 0)
        return;
    if (bytes_per_pixel(space) == 1) {
        std::memset(row + x, int(packed & 0xFF), size_t(count));
        return;
    }
    for (int32 i = 0; i < count; i++)
        write_pixel(row, x + i, space, packed);
}

void convert_row_to_xrgb32(const uint8* src, color_space space, int32 width, uint32* xrgb) {
    // The deep spaces a screen or window usually has, as plain loops the
    // compiler makes vectors of; the same words as the general path below.
    switch (space) {
    case B_RGB32:
        for (int32 x = 0; x < width; x++)
            xrgb[x] = 0xFF000000u | (load32(src + 4 * int64(x)) & 0x00FFFFFFu);
        return;
    case B_RGBA32:
        std::memcpy(xrgb, src, size_t(std::max(width, 0)) * 4);
        return;
    case B_RGB24:
        for (int32 x = 0; x < width; x++) {
            const uint8* p = src + 3 * int64(x);
            xrgb[x] = 0xFF000000u | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
        }
        return;
    default:
        break;
    }
    for (int32 x = 0; x < width; x++) {
        rgb_color c = unpack_pixel(space, read_pixel(src, x, space));
        if (space != B_RGBA32)
            c.alpha = 255;
        xrgb[x] = to_xrgb(c);
    }
}

void convert_row_to_rgb24(const uint8* src, color_space space, int32 width, uint8* rgb) {
    for (int32 x = 0; x < width; x++) {
        rgb_color c = unpack_pixel(space, read_pixel(src, x, space));
        rgb[3 * x] = c.red;
        rgb[3 * x + 1] = c.green;
        rgb[3 * x + 2] = c.blue;
    }
}

void convert_row_from_xrgb32(const uint32* xrgb, int32 width, color_space space, uint8* dst) {
    if (!is_supported_color_space(space))
        return;
    for (int32 x = 0; x < width; x++) {
        uint32 v = xrgb[x];
        rgb_color c = make_color(uint8(v >> 16), uint8(v >> 8), uint8(v), uint8(v >> 24));
        write_pixel(dst, x, space, pack_pixel(space, c));
    }
}
