// The visuals' small font: a glyph's dots as squares of the scale, clipped to
// the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/tiny_text.h"

namespace {

TEST(TinyText, GlyphsAreTheirDotsScaledAndClippedToThePicture) {
    // "1" at scale 2, at (1, 1): its rows, each dot two pixels by two.
    const char* one[] = {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "};
    const int32_t w = 14, h = 17;
    std::vector<uint32_t> pixels(size_t(w * h), 0);
    visuals::DrawText(pixels.data(), w, h, 1, 1, "1", 2, 7);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            const int32_t gx = (x - 1) / 2, gy = (y - 1) / 2;
            const bool dot = x >= 1 && y >= 1 && gx < 5 && gy < 7 && one[gy][gx] == '#';
            EXPECT_EQ(pixels[size_t(y * w + x)], dot ? 7u : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(visuals::TextWidth("1", 2), 10);
    EXPECT_EQ(visuals::TextWidth("-23.0", 1), 29);
    EXPECT_EQ(visuals::TextWidth("", 3), 0);

    // Off every edge: nothing written outside, the inside part drawn.
    std::vector<uint32_t> small(6 * 4 + 8, 0);
    for (auto [x, y] : {std::pair{-2, -2}, {4, 2}, {-40, 0}, {0, 30}})
        visuals::DrawText(small.data(), 6, 4, x, y, "88 BPM", 3, 9);
    for (size_t i = 24; i < small.size(); i++)
        EXPECT_EQ(small[i], 0u);
    EXPECT_NE(std::count(small.begin(), small.begin() + 24, 9u), 0);
    EXPECT_EQ(visuals::GlyphRows('a'), nullptr) << "lower case has no glyphs";
    EXPECT_NE(visuals::GlyphRows('%'), nullptr);
}

} // namespace
