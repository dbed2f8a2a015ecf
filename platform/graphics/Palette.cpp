#include "platform/graphics/Palette.h"

#include <array>

namespace {

constexpr int32 kCubeLevels = 6;
constexpr int32 kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
constexpr int32 kGreyCount = B_PALETTE_SIZE - kCubeSize;

constexpr std::array<rgb_color, B_PALETTE_SIZE> make_palette() {
    std::array<rgb_color, B_PALETTE_SIZE> palette{};
    int32 index = 0;
    for (int32 r = 0; r < kCubeLevels; r++)
        for (int32 g = 0; g < kCubeLevels; g++)
            for (int32 b = 0; b < kCubeLevels; b++)
                palette[index++] = make_color(uint8(r * 51), uint8(g * 51), uint8(b * 51));
    // The greys fall between the cube's six greys, so that interface greys
    // (light panels, shadows) find a close match.
    for (int32 k = 1; k <= kGreyCount; k++) {
        uint8 level = uint8((255 * k + (kGreyCount + 1) / 2) / (kGreyCount + 1));
        palette[index++] = make_color(level, level, level);
    }
    return palette;
}

constexpr std::array<rgb_color, B_PALETTE_SIZE> kPalette = make_palette();
static_assert(kPalette[0] == make_color(0, 0, 0));
static_assert(kPalette[kCubeSize - 1] == make_color(255, 255, 255));

int32 distance(const rgb_color& a, int32 r, int32 g, int32 b) {
    int32 dr = a.red - r, dg = a.green - g, db = a.blue - b;
    return dr * dr + dg * dg + db * db;
}

uint8 nearest_entry(int32 r, int32 g, int32 b) {
    int32 best = 0;
    int32 bestDistance = INT32_MAX;
    for (int32 i = 0; i < B_PALETTE_SIZE; i++) {
        int32 d = distance(kPalette[i], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8(best);
}

// The colour a cell of the table stands for: the middle of the eight levels it
// covers, except that the first and last cells stand for the extremes, so
// that black and white find themselves.
int32 cell_level(int32 v) {
    return v == 0 ? 0 : v == 31 ? 255 : v * 8 + 4;
}

// Indexed by the top five bits of red, green and blue.
struct NearestTable {
    std::array<uint8, 32 * 32 * 32> index;
    NearestTable() {
        for (int32 r = 0; r < 32; r++)
            for (int32 g = 0; g < 32; g++)
                for (int32 b = 0; b < 32; b++)
                    index[(r << 10) | (g << 5) | b] =
                        nearest_entry(cell_level(r), cell_level(g), cell_level(b));
    }
};

const NearestTable& nearest_table() {
    static const NearestTable table;
    return table;
}

} // namespace

const rgb_color* system_palette() {
    return kPalette.data();
}

uint8 palette_index_for_color(uint8 r, uint8 g, uint8 b) {
    return nearest_table().index[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
}
