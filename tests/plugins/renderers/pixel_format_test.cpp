/*
 * Checks three steps that come before a pixel is written: turning a rectangle into a whole pixel
 * count, packing a 0xRRGGBBAA colour into each pixel layout, and choosing a pixel depth from a
 * colour space. Each test walks a table of inputs with their expected results. The tests share no
 * state, so a row can be added without touching the others.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/shell/pixel_format.h"

namespace {

using shell::CellSize;
using shell::CellSizeOf;

struct SizeCase {
    BRect rect;
    CellSize expected;
};

// BRect edges are inclusive, hence the plus one: 10 to 14.5 spans 4.5, plus one is 5.5, which
// rounds up to 6 columns. A span of -3 gives -2 and is held at 0. A NaN span counts as 0 too,
// while the other axis keeps its own result.
TEST(CellSize, EachEdgeIsTheCeilingOfItsSpanPlusOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SizeCase cases[] = {
        {{0, 0, 255, 255}, {256, 256}},
        {{0, 0, 319, 239}, {320, 240}},
        {{0, 0, 0, 0}, {1, 1}},
        {{10, 20, 14.5f, 20}, {6, 1}},
        {{0, 0, 0.25f, 2.75f}, {2, 4}},
        {{40, 30, 79, 59}, {40, 30}},
        // Below one pixel: no pixel at all, never a negative count.
        {{0, 0, -1, -1}, {0, 0}},
        {{5, 0, 2, 9}, {0, 10}},
        {{0, 0, 9, -3}, {10, 0}},
        {{0, 0, nan, 3}, {0, 4}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right
                                        << "," << c.rect.bottom);
        EXPECT_EQ(CellSizeOf(c.rect), c.expected);
    }
    // A default BRect runs from 0 to -1 on both axes, so it holds no pixel.
    EXPECT_TRUE(CellSizeOf(BRect()).IsEmpty());
    EXPECT_TRUE((CellSize{7, 0}).IsEmpty());
    EXPECT_FALSE((CellSize{1, 1}).IsEmpty());
}

struct PackCase {
    uint32 color; // 0xRRGGBBAA
    uint16 rgb16;
    uint16 rgb15;
    uint32 rgb32;
};

// The 15-bit spaces carry five bits of green, the 16-bit space six.
TEST(PixelPacking, EachSpaceGetsItsOwnLayoutAndAlphaIsIgnored) {
    // Low bits are cut off, not rounded: 0x12345678 has green 0x34, which is 13 in six bits and 6
    // in five, giving 0x11AA and 0x08CA.
    const PackCase cases[] = {
        {0xFFFFFFFF, 0xFFFF, 0x7FFF, 0x00FFFFFF}, {0xFFFFFF00, 0xFFFF, 0x7FFF, 0x00FFFFFF},
        {0x000000FF, 0x0000, 0x0000, 0x00000000}, {0xFF000000, 0xF800, 0x7C00, 0x00FF0000},
        {0x00FF0000, 0x07E0, 0x03E0, 0x0000FF00}, {0x0000FF00, 0x001F, 0x001F, 0x000000FF},
        {0x12345678, 0x11AA, 0x08CA, 0x00123456}, {0x7F7F7F7F, 0x7BEF, 0x3DEF, 0x007F7F7F},
        {0x04040400, 0x0020, 0x0000, 0x00040404}, {0xFEFEFEFE, 0xFFFF, 0x7FFF, 0x00FEFEFE},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour 0x" << std::hex << c.color);
        const rgb_color color = shell::ColorOf(c.color);
        EXPECT_EQ(color.alpha, 255);
        EXPECT_EQ(shell::Pack16(B_RGB16, color), c.rgb16);
        EXPECT_EQ(shell::Pack16(B_RGB15, color), c.rgb15);
        EXPECT_EQ(shell::Pack16(B_RGBA15, color), c.rgb15);
        EXPECT_EQ(shell::PackRGB32(color), c.rgb32);
    }
}

TEST(PixelPacking, OnlyTheFiveEngineSpacesAreDrawn) {
    using shell::PixelDepth;
    // B_RGBA32 maps to kNone although its pixels are as large as those of B_RGB32: the space
    // decides, not the size.
    const std::pair<color_space, PixelDepth> cases[] = {
        {B_CMAP8, PixelDepth::k8},
        {B_RGB15, PixelDepth::k16},
        {B_RGBA15, PixelDepth::k16},
        {B_RGB16, PixelDepth::k16},
        {B_RGB32, PixelDepth::k32},
        {B_RGB24, PixelDepth::kNone},
        {B_GRAY8, PixelDepth::kNone},
        {B_RGBA32, PixelDepth::kNone},
        {B_NO_COLOR_SPACE, PixelDepth::kNone},
        {color_space(-1), PixelDepth::kNone},
    };
    for (const auto& [space, depth] : cases)
        EXPECT_EQ(shell::DepthOf(space), depth) << "space 0x" << std::hex << int32(space);
}

} // namespace
