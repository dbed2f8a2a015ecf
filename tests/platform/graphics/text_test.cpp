#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Palette.h"
#include "surface_fixture.h"

namespace {

const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kWhite = make_color(255, 255, 255);
constexpr int32 kWidth = 120, kHeight = 40;
const char* const kText = "Bivane Qjy";

struct Box {
    int32 left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int32 count = 0;
};

Box inked(const GuardedSurface& s, rgb_color background) {
    Box box;
    const uint32 bg = pack_pixel(s.surface().space, background);
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            if (s.Pixel(x, y) == bg)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.count++;
        }
    }
    return box;
}

} // namespace

TEST(PainterText, InkLiesWithinTheStringsBoxAndIsAntiAliased) {
    const color_space spaces[] = {B_CMAP8, B_RGB15, B_RGB16, B_RGB32};
    const FontSpec font = plain_font_spec();
    const FontMetrics m = font_metrics(font);
    const float width = string_width(kText, font);
    for (color_space space : spaces) {
        GuardedSurface s(kWidth, kHeight, space);
        Painter painter(s.surface());
        painter.DrawString(kText, BPoint(6, 25), font, kWhite, kBlack);
        Box box = inked(s, kBlack);
        ASSERT_GT(box.count, 40) << space;
        EXPECT_GE(box.left, 6 - 2);
        EXPECT_LE(box.right, 6 + width + 2);
        EXPECT_GE(box.top, 25 - std::ceil(m.ascent) - 1);
        EXPECT_LE(box.bottom, 25 + std::ceil(m.descent) + 1);
        EXPECT_GT(box.right - box.left, width * 0.8f);
        // Solid stems and softened edges.
        int solid = 0, partial = 0;
        for (int32 y = 0; y < kHeight; y++) {
            for (int32 x = 0; x < kWidth; x++) {
                rgb_color c = s.Color(x, y);
                // Greys, within the space's precision (5-6-5 splits them slightly).
                EXPECT_LE(std::abs(c.red - c.green) + std::abs(c.green - c.blue), 8) << space;
                solid += c.red >= 240;
                partial += c.red > 20 && c.red < 200;
            }
        }
        EXPECT_GT(solid, 5) << space;
        EXPECT_GT(partial, 5) << space;
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST(PainterText, CoverageBlendsOverThePixelsAlreadyThere) {
    GuardedSurface s(kWidth, kHeight, B_RGB32, make_color(255, 0, 0));
    Painter painter(s.surface());
    painter.DrawString(kText, BPoint(6, 25), plain_font_spec(), make_color(0, 0, 255), kWhite);
    int blended = 0;
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            rgb_color c = s.Color(x, y);
            EXPECT_EQ(c.green, 0);
            EXPECT_NEAR(c.red + c.blue, 255, 1) << x << "," << y;
            blended += c.red > 20 && c.blue > 20;
        }
    }
    EXPECT_GT(blended, 5);

    // Half-transparent ink goes half way at most.
    GuardedSurface faint(kWidth, kHeight, B_RGB32);
    Painter(faint.surface())
        .DrawString(kText, BPoint(6, 25), plain_font_spec(), make_color(255, 255, 255, 128), kBlack);
    int brightest = 0;
    for (int32 y = 0; y < kHeight; y++)
        for (int32 x = 0; x < kWidth; x++)
            brightest = std::max<int>(brightest, faint.Color(x, y).red);
    EXPECT_GE(brightest, 120);
    EXPECT_LE(brightest, 129);
}

// Clipping cuts the text without changing the pixels it keeps, and overlapping
// clip rectangles do not blend twice.
TEST(PainterText, ClipCutsTextWithoutChangingIt) {
    GuardedSurface whole(kWidth, kHeight, B_RGB16);
    Painter(whole.surface()).DrawString(kText, BPoint(6, 25), plain_font_spec(), kWhite, kBlack);

    const clipping_rect part = {20, 0, 45, 22};
    GuardedSurface clipped(kWidth, kHeight, B_RGB16);
    Painter painter(clipped.surface());
    painter.SetClip({part, part, {30, 10, 40, 20}});
    painter.DrawString(kText, BPoint(6, 25), plain_font_spec(), kWhite, kBlack);
    int kept = 0;
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            bool inside = x >= part.left && x <= part.right && y >= part.top && y <= part.bottom;
            uint32 want = inside ? whole.Pixel(x, y) : pack_pixel(B_RGB16, kBlack);
            ASSERT_EQ(clipped.Pixel(x, y), want) << x << "," << y;
            kept += inside && want != pack_pixel(B_RGB16, kBlack);
        }
    }
    EXPECT_GT(kept, 10);
}

TEST(PainterText, OriginMovesTextAndSizeEnlargesIt) {
    GuardedSurface moved(kWidth, kHeight, B_RGB32), placed(kWidth, kHeight, B_RGB32);
    Painter painter(moved.surface());
    painter.SetOrigin(7, -3);
    painter.DrawString(kText, BPoint(3, 28), plain_font_spec(), kWhite, kBlack);
    Painter(placed.surface()).DrawString(kText, BPoint(10, 25), plain_font_spec(), kWhite, kBlack);
    for (int32 y = 0; y < kHeight; y++)
        for (int32 x = 0; x < kWidth; x++)
            ASSERT_EQ(moved.Pixel(x, y), placed.Pixel(x, y)) << x << "," << y;

    GuardedSurface large(kWidth, kHeight, B_RGB32);
    Painter(large.surface())
        .DrawString("Bivane", BPoint(2, 30), FontSpec{"DejaVu Sans", "Book", 24}, kWhite, kBlack);
    GuardedSurface small(kWidth, kHeight, B_RGB32);
    Painter(small.surface()).DrawString("Bivane", BPoint(2, 30), plain_font_spec(), kWhite, kBlack);
    Box big = inked(large, kBlack), little = inked(small, kBlack);
    EXPECT_GT(big.right - big.left, 1.6 * (little.right - little.left));
    EXPECT_GT(big.bottom - big.top, 1.6 * (little.bottom - little.top));
}

TEST(PainterText, EightBitTextUsesThePalettesGreys) {
    GuardedSurface s(kWidth, kHeight, B_CMAP8);
    Painter(s.surface()).DrawString(kText, BPoint(6, 25), bold_font_spec(), kWhite, kBlack);
    const uint8 white = palette_index_for_color(255, 255, 255);
    int whites = 0, greys = 0;
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            uint32 index = s.Pixel(x, y);
            whites += index == white;
            greys += index != white && index != 0;
        }
    }
    EXPECT_GT(whites, 5);
    EXPECT_GT(greys, 5);
}
