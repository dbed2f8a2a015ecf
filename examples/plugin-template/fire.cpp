#include "fire.h"

#include "platform/interface/Screen.h"

namespace {

// The fire burns on a grid of one cell per kBlock x kBlock pixels: flames
// then rise as fast, and look the same, in a 640 x 480 cell and in an 80 x 60 one.
constexpr int32 kBlock = 4;
// Fire steps per block: how fast the flames climb.
constexpr int kStepsPerBlock = 2;

// Heat 0..255 as a colour: black, then deep red, orange, yellow and white for
// the warm fire; black, blue, cyan and white for the cold one.
rgb_color FireColor(int heat, bool cold) {
    auto ramp = [](int value, int from, int to) -> uint8 {
        if (value <= from)
            return 0;
        if (value >= to)
            return 255;
        return uint8((value - from) * 255 / (to - from));
    };
    const uint8 low = ramp(heat, 0, 110), mid = ramp(heat, 70, 190), high = ramp(heat, 160, 255);
    return cold ? make_color(high, mid, low, 255) : make_color(low, mid, high, 255);
}

// The pixel packings of the colour spaces the engine hands over.
uint32_t Pack(color_space space, rgb_color c, uint8 paletteIndex) {
    switch (space) {
    case B_CMAP8:
        return paletteIndex;
    case B_RGB15:
    case B_RGBA15: // 5-5-5, red in bits 10-14, the top bit 0
        return uint32_t(((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
    case B_RGB16: // 5-6-5, red in the top bits
        return uint32_t(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
    case B_RGB32: // blue in the lowest byte, then green, then red; top byte 0
        return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
    default:
        return 0;
    }
}

int32 BytesPerPixel(color_space space) {
    switch (space) {
    case B_CMAP8:
        return 1;
    case B_RGB15:
    case B_RGBA15:
    case B_RGB16:
        return 2;
    case B_RGB32:
        return 4;
    default:
        return 0;
    }
}

} // namespace

Fire::Palette Fire::ScreenPalette() {
    Palette palette;
    BScreen screen(B_MAIN_SCREEN_ID);
    for (int fire = 0; fire < 2; fire++) {
        for (int heat = 0; heat < 256; heat++)
            palette.index[fire][heat] = screen.IndexForColor(FireColor(heat, fire == 1));
    }
    return palette;
}

void Fire::Resize(int32 width, int32 height, color_space space, const Palette& palette) {
    fWidth = width > 0 ? width : 0;
    fHeight = height > 0 ? height : 0;
    fBytesPerPixel = BytesPerPixel(space);
    fGridWidth = fWidth > kBlock ? fWidth / kBlock : 1;
    fGridHeight = fHeight > kBlock ? fHeight / kBlock : 1;
    fHeat.assign(size_t(fGridWidth) * size_t(fGridHeight), 0);
    // A full-heat flame dies out about two thirds of the way up.
    fCooling = uint16_t((255u << 8) * 3u / (2u * uint32_t(fGridHeight) + 1u));
    for (int fire = 0; fire < 2; fire++) {
        for (int heat = 0; heat < 256; heat++)
            fPixels[fire][heat] = Pack(space, FireColor(heat, fire == 1), palette.index[fire][heat]);
    }
}

void Fire::Draw(void* bits, const short* frame, int32 count) {
    if (!CanDraw())
        return;
    for (int step = 0; step < kStepsPerBlock; step++) {
        Feed(frame, count);
        Burn();
    }
    switch (fBytesPerPixel) {
    case 1:
        Paint<uint8_t>(bits);
        break;
    case 2:
        Paint<uint16_t>(bits);
        break;
    default:
        Paint<uint32_t>(bits);
        break;
    }
}

uint32_t Fire::NextRandom() {
    uint32_t x = fRandom;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return fRandom = x;
}

// The bottom row: each column's heat from one spectrum value. The first
// values sit in the middle; the left channel spreads to the left, the right
// one to the right.
void Fire::Feed(const short* frame, int32 count) {
    const int32 pairs = count / 2;
    const int32 used = pairs > 4 ? pairs / 4 : pairs; // the later values are mostly quiet
    const int32 w = fGridWidth;
    const int32 half = w / 2;
    uint16_t* bottom = &fHeat[size_t(fGridHeight - 1) * size_t(w)];
    for (int32 x = 0; x < w; x++) {
        const bool right = x >= half;
        const int32 side = right ? w - half : half;
        const int32 distance = right ? x - half : half - 1 - x; // 0 in the middle
        // Squared, so that the first values get the most columns.
        const int64_t spread = int64_t(distance) * distance * used / (int64_t(side) * side + 1);
        const int32 bin = int32(spread < used ? spread : used - 1);
        int32 value = used > 0 && frame ? frame[2 * bin + (right ? 1 : 0)] : 0;
        value = value < 0 ? -value : value;
        // Loudness on a log scale: 32767 is 15 bits, so 17 per bit fills 0..255.
        int32 level = 0;
        while (value > 0) {
            level += 17;
            value >>= 1;
        }
        if (level > 255)
            level = 255;
        // Louder columns catch fire more often: tongues of flame, not a wall.
        if (int32(NextRandom() % 256u) >= level)
            level /= 4;
        bottom[x] = uint16_t(level << 8);
    }
}

// One step of the fire: every grid cell takes the heat from below it,
// drifting a little to one side or the other, loses some at random, and so
// climbs one row.
void Fire::Burn() {
    const int32 w = fGridWidth, h = fGridHeight;
    for (int32 y = 0; y + 1 < h; y++) {
        uint16_t* row = &fHeat[size_t(y) * size_t(w)];
        const uint16_t* below = row + w;
        for (int32 x = 0; x < w; x++) {
            const uint32_t random = NextRandom();
            int32 from = x + int32(random % 3) - 1;
            from = from < 0 ? 0 : (from >= w ? w - 1 : from);
            const uint32_t left = below[from > 0 ? from - 1 : from];
            const uint32_t right = below[from + 1 < w ? from + 1 : from];
            // Two rows down as well: the flame keeps its shape as it climbs.
            const uint32_t further = y + 2 < h ? below[w + from] : below[from];
            const uint32_t sum = (left + below[from] + right + further) / 4u;
            const uint32_t loss = fCooling * ((random >> 8) % 4u) / 2u;
            row[x] = uint16_t(sum > loss ? sum - loss : 0);
        }
    }
}

template <typename Pixel> void Fire::Paint(void* bits) const {
    Pixel* out = static_cast<Pixel*>(bits);
    const int32 half = fGridWidth / 2;
    for (int32 y = 0; y < fHeight; y++) {
        const uint16_t* row = &fHeat[size_t(y * fGridHeight / fHeight) * size_t(fGridWidth)];
        for (int32 x = 0; x < fWidth; x++) {
            const int32 gx = x * fGridWidth / fWidth;
            *out++ = Pixel(fPixels[gx >= half][row[gx] >> 8]);
        }
    }
}
