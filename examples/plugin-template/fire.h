// The fire both of Embers' pictures burn: a cell of the engine's picture and
// its own window. One per instance and picture; whoever owns it serialises
// the calls.
#pragma once

#include <stdint.h>

#include <vector>

#include "platform/support/GraphicsDefs.h"

class Fire {
public:
    // [a thread that may wait for the window server] The screen palette's
    // nearest entries to the fire's colours, which B_CMAP8 pictures need.
    struct Palette {
        uint8 index[2][256] = {};
    };
    static Palette ScreenPalette();

    // Sizes the fire for a width x height picture in `space`; allocates. A
    // space other than B_CMAP8, B_RGB15, B_RGBA15, B_RGB16 and B_RGB32, or an
    // empty picture, leaves nothing to draw.
    void Resize(int32 width, int32 height, color_space space, const Palette& palette);
    bool CanDraw() const { return fWidth > 0 && fHeight > 0 && fBytesPerPixel > 0; }
    // One block: the spectrum `frame` (count values, left and right
    // interleaved) feeds the fire, which then covers the whole picture `bits`
    // (packed rows). Allocates nothing; never blocks.
    void Draw(void* bits, const short* frame, int32 count);

private:
    uint32_t NextRandom();
    void Feed(const short* frame, int32 count);
    void Burn();
    template <typename Pixel> void Paint(void* bits) const;

    int32 fWidth = 0; // of the picture, in pixels
    int32 fHeight = 0;
    int32 fBytesPerPixel = 0;
    int32 fGridWidth = 0;
    int32 fGridHeight = 0;
    std::vector<uint16_t> fHeat;   // 8.8 fixed point, fGridWidth x fGridHeight, top row first
    uint16_t fCooling = 0;         // heat lost per row climbed
    uint32_t fPixels[2][256] = {}; // heat -> pixel, warm and cold fire, in the picture's space
    uint32_t fRandom = 0x9e3779b9u;
};
