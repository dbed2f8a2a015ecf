#include "plugins/bivane/scope_renderer.h"

#include <cstring>

namespace bivane {
namespace {

// Positions are 16.16 fixed point, kept in 64 bits: the 32-bit form overflows
// once count reaches 16384 and then reads outside the frame.
constexpr int shift = 16;

// Row of the dot for value v in a picture `height` rows high: up is positive,
// 0 sits on the middle row. The shift rounds toward minus infinity.
inline int64 DotRow(int32 v, int64 height) {
    const int64 row = (height >> 1) + ((-int64(v) * height) >> shift);
    if (row < 0)
        return 0;
    return row < height ? row : height - 1;
}

// One half of the picture, columns [first, end): walks the whole frame once,
// starting at its middle and wrapping to its start. `channel` 0 reads the
// even value of each pair, 1 the odd one.
template <typename Pixel>
void DrawHalf(Pixel* bits, CellSize size, Pixel value, const int16* frame, int64 count, int32 first,
              int32 end, int64 channel) {
    const int64 width = size.width;
    const int64 step = (count << 17) / width;
    int64 p = count << 15;
    for (int32 x = first; x < end; x++) {
        if ((p >> shift) >= count)
            p = 0;
        const int64 i = ((p >> shift) & ~int64(1)) | channel;
        bits[DotRow(frame[i], size.height) * width + x] = value;
        p += step;
    }
}

template <typename Pixel>
int32 DrawScopes(Pixel* bits, CellSize size, Pixel value, const int16* frame, int32 count) {
    if (size.IsEmpty())
        return 0;
    std::memset(bits, 0, size.Pixels() * sizeof(Pixel));
    const int64 whole = count >= 2 ? int64(count) & ~int64(1) : 0;
    if (whole == 0) {
        Pixel* row = bits + size_t(size.height >> 1) * size_t(size.width);
        for (int32 x = 0; x < size.width; x++)
            row[x] = value;
        return 0;
    }
    const int32 half = size.width / 2;
    DrawHalf(bits, size, value, frame, whole, 0, half, 0);
    DrawHalf(bits, size, value, frame, whole, half, size.width, 1);
    return 0;
}

} // namespace

int32 Render8(int8* bits, CellSize size, uint8 index, const int16* frame, int32 count) {
    return DrawScopes(bits, size, int8(index), frame, count);
}

int32 Render16(int16* bits, CellSize size, color_space space, uint32 color, const int16* frame, int32 count) {
    return DrawScopes(bits, size, int16(shell::Pack16(space, shell::ColorOf(color))), frame, count);
}

int32 Render32(int32* bits, CellSize size, uint32 color, const int16* frame, int32 count) {
    return DrawScopes(bits, size, int32(shell::PackRGB32(shell::ColorOf(color))), frame, count);
}

int32 RenderDirect(void* bits, CellSize size, color_space space, uint32 color, PaletteIndexFunc paletteIndex,
                   const int16* frame, int32 count) {
    switch (shell::DepthOf(space)) {
    case shell::PixelDepth::k8: {
        const rgb_color c = shell::ColorOf(color);
        return Render8(static_cast<int8*>(bits), size, paletteIndex(c.red, c.green, c.blue), frame, count);
    }
    case shell::PixelDepth::k16:
        return Render16(static_cast<int16*>(bits), size, space, color, frame, count);
    case shell::PixelDepth::k32:
        return Render32(static_cast<int32*>(bits), size, color, frame, count);
    case shell::PixelDepth::kNone:
        break;
    }
    return -1;
}

void RenderWindowBitmap(uint8* bits, uint8 index, const int16* frame, int32 count) {
    Render8(reinterpret_cast<int8*>(bits), shell::kWindowSize, index, frame, count);
}

} // namespace bivane
