/*
 * Checks a renderer that flashes a whole cell in one colour when the sound gets quieter. The tests
 * follow its stages: a frame is reduced to its mean magnitude, the drop from the previous mean
 * becomes a level from 0 to 255, the level scales the user's colour, and the scaled colour fills
 * the cell. The last mean and the level live with the caller and are passed in again for each
 * frame, so frames must be fed in order. Filling is checked in guarded buffers for each drawn
 * colour space, and for the window bitmap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plugins/flarion/strobe_renderer.h"
#include "tests/plugins/renderers/render_test_support.h"

namespace {

using namespace render_test;

// A frame of `count` values whose mean magnitude is `average`: alternating
// signs, so both channels count with their magnitude.
std::vector<int16> FrameWithAverage(int16 average, int32 count = 64) {
    // With an even count the plain sum is 0, so code that forgot to take magnitudes would report
    // silence. An `average` of up to 32767 can be negated within int16.
    std::vector<int16> frame(count);
    for (int32 k = 0; k < count; k++)
        frame[k] = int16(k % 2 ? -average : average);
    return frame;
}

TEST(StrobeRenderer, AverageIsTheTruncatedMeanMagnitudeOfAllValues) {
    struct Case {
        std::vector<int16> frame;
        int32 average;
    };
    // The sum is divided by the count and the fraction dropped: 100 + 80 + 91 + 0 = 271, and 271 /
    // 4 is 67. In the last case the sum is about 31 billion, too large for an unsigned 32-bit
    // total as well.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0},
        {{-32767, 32767}, 32767},
        {{1, -2, 3, -4}, 2},
        {{-7, 0}, 3},
        {{5, 5, 5}, 5}, // an odd count still uses every value
        {{100, -80, 91, 0}, 67},
        // Well beyond where a 32-bit sum of full magnitudes overflows.
        {std::vector<int16>(131072, -32767), 32767},
        {FrameWithAverage(30000, 1 << 20), 30000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flarion::FrameAverage(c.frame.data(), int32(c.frame.size())), c.average)
            << "frame of " << c.frame.size() << " starting " << c.frame[0];
    // A count of 0 or less must give 0 without dividing by it or reading the null frame.
    EXPECT_EQ(flarion::FrameAverage(nullptr, 0), 0);
    EXPECT_EQ(flarion::FrameAverage(nullptr, -2), 0);
}

// Frame after frame from a fresh instance (last average 0, level 0).
TEST(StrobeRenderer, LevelIsHalfTheDropSinceTheLastFrameClamped) {
    struct Step {
        int16 average;
        int32 level;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The level is (last - current) / 2, truncated and held within 0 to 255: 100 to 91 is a drop
    // of 9, giving 4, and 1000 to 0 gives 500, held at 255. A rise gives 0. The level does not
    // fade: after 400, 300 a second 300 takes it from 50 straight to 0.
    const Case cases[] = {
        {"first frame compares with 0", {{500, 0}}},
        {"identical frames", {{300, 0}, {300, 0}}},
        {"louder frame", {{300, 0}, {900, 0}}},
        {"1000 then 0", {{1000, 0}, {0, 255}}},
        {"100 then 91", {{100, 0}, {91, 4}}},
        {"silence", {{0, 0}, {0, 0}, {0, 0}}},
        {"510 then 0", {{510, 0}, {0, 255}}},
        {"509 then 0", {{509, 0}, {0, 254}}},
        {"3 then 0", {{3, 0}, {0, 1}}},
        {"1 then 0", {{1, 0}, {0, 0}}},
        {"the drop is from the frame before", {{400, 0}, {300, 50}, {300, 0}, {0, 150}}},
        {"full scale", {{32767, 0}, {0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are updated in place and carried over the steps of a case, so each case begins as a
        // fresh instance and every later step depends on the ones before.
        int32 lastAverage = 0, level = 0;
        for (const Step& step : c.steps) {
            const std::vector<int16> frame = FrameWithAverage(step.average);
            EXPECT_EQ(flarion::UpdateStrobe(lastAverage, level, frame.data(), int32(frame.size())),
                      step.level);
            EXPECT_EQ(level, step.level);
            EXPECT_EQ(lastAverage, step.average);
        }
    }
}

TEST(StrobeRenderer, EmptyFrameCountsAsSilence) {
    int32 lastAverage = 1000, level = 7;
    // The drop is 1000 - 0, half of it is 500, held at 255. The earlier level of 7 plays no part,
    // and the stored mean falls to 0, so a second silent frame would no longer flash.
    EXPECT_EQ(flarion::UpdateStrobe(lastAverage, level, nullptr, 0), 255);
    EXPECT_EQ(lastAverage, 0);
}

TEST(StrobeRenderer, ScaledColourIsEachComponentTimesLevelOver256) {
    struct Case {
        uint32 color;
        int32 level;
        rgb_color scaled;
    };
    // Fractions are dropped, so level 255 does not quite reach the full colour: 255 * 255 / 256
    // gives 254, and 0x56 = 86 gives 85. At level 1 even a full component ends at 0.
    const Case cases[] = {
        {0xFFFFFFFF, 128, {127, 127, 127}}, {0xFFFFFF00, 128, {127, 127, 127}},
        {0xFFFFFFFF, 255, {254, 254, 254}}, {0xFFFFFFFF, 0, {0, 0, 0}},
        {0xFFFFFFFF, 1, {0, 0, 0}},         {0xFFFFFFFF, 2, {1, 1, 1}},
        {0x80402000, 255, {127, 63, 31}},   {0x12345678, 255, {17, 51, 85}},
        {0xFF000000, 4, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flarion::ScaledColor(c.color, c.level), c.scaled)
            << "colour 0x" << std::hex << c.color << std::dec << " level " << c.level;
    }
}

// Every pixel of the cell, in every space and size, takes the scaled colour.
TEST(StrobeRenderer, FillCoversTheWholeCellInEverySpace) {
    struct Case {
        rgb_color scaled;
        uint32 rgb16, rgb15, rgb32;
    };
    // The packed values cut the scaled components again: 17, 51, 85 become 2, 12, 10 in 16 bits,
    // which is 0x118A, and 2, 6, 10 in 15 bits, which is 0x08CA.
    const Case cases[] = {
        {{127, 127, 127}, 0x7BEF, 0x3DEF, 0x7F7F7F}, // white at level 128
        {{254, 254, 254}, 0xFFFF, 0x7FFF, 0xFEFEFE}, // white at level 255
        {{0, 0, 0}, 0x0000, 0x0000, 0x000000},
        {{17, 51, 85}, 0x118A, 0x08CA, 0x113355},
    };
    const CellSize sizes[] = {{256, 256}, {1, 1}, {3, 5}, {5, 3}, {7, 4}, {33, 17}, {160, 120}, {161, 121}};
    for (const Case& c : cases) {
        for (color_space space : kDrawnSpaces) {
            for (CellSize size : sizes) {
                SCOPED_TRACE(testing::Message()
                             << SpaceName(space) << " " << size.width << "x" << size.height << " colour "
                             << int(c.scaled.red) << "," << int(c.scaled.green) << "," << int(c.scaled.blue));
                // Black goes through the palette like any other colour: the fake one gives it
                // index 1, so a plain zero fill would fail in B_CMAP8.
                const uint32 expected =
                    space == B_CMAP8   ? FakePalette::Expected(c.scaled.red, c.scaled.green, c.scaled.blue)
                    : space == B_RGB16 ? c.rgb16
                    : space == B_RGB32 ? c.rgb32
                                       : c.rgb15;
                GuardedBuffer buffer(size.Pixels() * PixelBytes(space));
                FakePalette::Reset();
                EXPECT_EQ(flarion::RenderDirect(buffer.Bits(), size, space, c.scaled, FakePalette::Index), 0);
                EXPECT_TRUE(buffer.GuardsIntact());
                EXPECT_EQ(DescribeDifference(std::vector<uint32>(size.Pixels(), expected),
                                             buffer.Pixels(PixelBytes(space)), size.width),
                          "");
                // One lookup per cell, whatever its size; the other spaces must not touch the
                // palette.
                EXPECT_EQ(FakePalette::calls, space == B_CMAP8 ? 1 : 0);
                if (space == B_CMAP8) {
                    EXPECT_EQ(FakePalette::last, c.scaled);
                }
            }
        }
    }
}

// The cell has pixels and the colour is not black, so the space alone causes the refusal, which
// has to come before any write or palette lookup.
TEST(StrobeRenderer, RefusedSpacesAnswerMinusOneAndWriteNothing) {
    for (color_space space : kRefusedSpaces) {
        for (CellSize size : {CellSize{256, 256}, CellSize{5, 3}}) {
            SCOPED_TRACE(testing::Message() << SpaceName(space) << " " << size.width << "x" << size.height);
            GuardedBuffer buffer(size.Pixels() * PixelBytes(space));
            FakePalette::Reset();
            EXPECT_EQ(flarion::RenderDirect(buffer.Bits(), size, space, {200, 100, 50}, FakePalette::Index),
                      -1);
            EXPECT_TRUE(buffer.AllBytesAre(0x5A));
            EXPECT_TRUE(buffer.GuardsIntact());
            EXPECT_EQ(FakePalette::calls, 0);
        }
    }
}

TEST(StrobeRenderer, RegionsWithoutPixelsAreLeftAlone) {
    for (color_space space : kDrawnSpaces) {
        // Having no pixels is a success with nothing to do, so the answer is 0 rather than -1. A
        // negative width must be caught before it is used as a length.
        for (CellSize size : {CellSize{0, 0}, CellSize{0, 5}, CellSize{5, 0}, CellSize{-3, 4}}) {
            GuardedBuffer buffer(16);
            EXPECT_EQ(flarion::RenderDirect(buffer.Bits(), size, space, {255, 255, 255}, FakePalette::Index),
                      0);
            EXPECT_TRUE(buffer.AllBytesAre(0x5A))
                << SpaceName(space) << " " << size.width << "x" << size.height;
            EXPECT_TRUE(buffer.GuardsIntact());
        }
    }
}

TEST(StrobeRenderer, WindowBitmapIsFilledWithTheIndexAndMatchesAFullSizeCell) {
    GuardedBuffer bitmap(65536), cell(65536);
    flarion::RenderWindowBitmap(bitmap.Bits(), 0xC3);
    EXPECT_TRUE(bitmap.AllBytesAre(0xC3));
    EXPECT_TRUE(bitmap.GuardsIntact());
    // 0xC3 is above 127, so it also shows that an index survives being written through a signed
    // int8 pointer: the bytes are read back as unsigned. kWindowSize must cover all 65536 bytes
    // for the check below to hold.
    EXPECT_EQ(flarion::Render8(reinterpret_cast<int8*>(cell.Bits()), shell::kWindowSize, 0xC3), 0);
    EXPECT_TRUE(cell.AllBytesAre(0xC3));
    EXPECT_TRUE(cell.GuardsIntact());
}

} // namespace
