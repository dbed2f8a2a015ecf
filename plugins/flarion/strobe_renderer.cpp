#include "plugins/flarion/strobe_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plugins/shell/vector_clones.h"

namespace flarion {
namespace {

// 65536 magnitudes of at most 32768 fit in 32 unsigned bits; the whole frame
// may not, so the chunks add up in 64.
constexpr int32 kSumChunk = 65536;

// Every pixel takes `value`, in whole-vector stores (the compiler widens the
// loop to the clone's vectors).
template <typename Pixel> inline void FillPixels(Pixel* bits, size_t pixels, Pixel value) {
    for (size_t i = 0; i < pixels; i++)
        bits[i] = value;
}

VX_VECTOR_CLONES void Fill16(int16* bits, size_t pixels, int16 value) {
    FillPixels(bits, pixels, value);
}

VX_VECTOR_CLONES void Fill32(int32* bits, size_t pixels, int32 value) {
    FillPixels(bits, pixels, value);
}

// The magnitudes of one chunk; the compiler widens the loop to the clone's
// vectors.
VX_VECTOR_CLONES uint32 ChunkMagnitudes(const int16* frame, int32 count) {
    uint32 part = 0;
    for (int32 i = 0; i < count; i++)
        part += uint32(std::abs(int32(frame[i])));
    return part;
}

} // namespace

int32 FrameAverage(const int16* frame, int32 count) {
    if (count <= 0)
        return 0;
    int64 sum = 0;
    for (int32 start = 0; start < count;) {
        const int32 length = std::min(count - start, kSumChunk);
        sum += ChunkMagnitudes(frame + start, length);
        start += length;
    }
    return int32(sum / count);
}

int32 StrobeLevel(int32 lastAverage, int32 average) {
    const int64 level = (int64(lastAverage) - average) >> 1;
    return int32(std::clamp<int64>(level, 0, 255));
}

int32 UpdateStrobe(int32& lastAverage, int32& strobeLevel, const int16* frame, int32 count) {
    const int32 average = FrameAverage(frame, count);
    strobeLevel = StrobeLevel(lastAverage, average);
    lastAverage = average;
    return strobeLevel;
}

rgb_color ScaledColor(uint32 color, int32 level) {
    const rgb_color c = shell::ColorOf(color);
    const int32 l = std::clamp<int32>(level, 0, 255);
    return make_color(uint8((c.red * l) >> 8), uint8((c.green * l) >> 8), uint8((c.blue * l) >> 8));
}

int32 Render8(int8* bits, CellSize size, uint8 index) {
    if (!size.IsEmpty())
        std::memset(bits, index, size.Pixels());
    return 0;
}

int32 Render16(int16* bits, CellSize size, color_space space, rgb_color scaled) {
    if (!size.IsEmpty())
        Fill16(bits, size.Pixels(), int16(shell::Pack16(space, scaled)));
    return 0;
}

int32 Render32(int32* bits, CellSize size, rgb_color scaled) {
    if (!size.IsEmpty())
        Fill32(bits, size.Pixels(), int32(shell::PackRGB32(scaled)));
    return 0;
}

int32 RenderDirect(void* bits, CellSize size, color_space space, rgb_color scaled,
                   PaletteIndexFunc paletteIndex) {
    switch (shell::DepthOf(space)) {
    case shell::PixelDepth::k8:
        return Render8(static_cast<int8*>(bits), size, paletteIndex(scaled.red, scaled.green, scaled.blue));
    case shell::PixelDepth::k16:
        return Render16(static_cast<int16*>(bits), size, space, scaled);
    case shell::PixelDepth::k32:
        return Render32(static_cast<int32*>(bits), size, scaled);
    case shell::PixelDepth::kNone:
        break;
    }
    return -1;
}

void RenderWindowBitmap(uint8* bits, uint8 index) {
    std::memset(bits, index, shell::kWindowSize.Pixels());
}

} // namespace flarion
